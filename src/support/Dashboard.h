#pragma once

#include <QUrl>

namespace Dashboard {

// The web dashboard, served by a separate program on this machine.
inline QUrl url()
{
    return QUrl(QStringLiteral("http://127.0.0.1:1012/dashboard"));
}

} // namespace Dashboard
