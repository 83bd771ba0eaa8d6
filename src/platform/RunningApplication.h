#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>
#include <chrono>
#include <optional>

// A running application as the desktop describes it. Each field may be
// unknown: a null icon means there is none.
struct RunningApplication {
    std::optional<QString> name;     // the localized name
    std::optional<QString> bundleID; // the application's identity (desktop-entry id)
    QIcon icon;
    qint64 pid = 0;
    // When it became frontmost, by the desktop's own event time where the
    // backend has one; absent means "now".
    std::optional<std::chrono::steady_clock::time_point> activatedAt;
};

Q_DECLARE_METATYPE(RunningApplication)
