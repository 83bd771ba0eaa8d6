#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>
#include <optional>

// A running application as the desktop describes it. Each field may be
// unknown: a null icon means there is none.
struct RunningApplication {
    std::optional<QString> name;     // the localized name
    std::optional<QString> bundleID; // the application's identity (desktop-entry id)
    QIcon icon;
    qint64 pid = 0;
};

Q_DECLARE_METATYPE(RunningApplication)
