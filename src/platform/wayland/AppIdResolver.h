#pragma once

#include "platform/RunningApplication.h"

#include <QHash>
#include <QIcon>
#include <QString>

class DesktopEntryIndex;

// Turns the identity a Wayland compositor gives a window (its app_id, or
// KWin's desktop file name and resource class) into the application the user
// knows: the installed desktop entry's id, localized name and icon. Without an
// entry the app_id is both the id and the name, as the X11 backend does with
// the WM_CLASS class.
class AppIdResolver final {
public:
    explicit AppIdResolver(const DesktopEntryIndex& index) : m_index(index) {}

    // desktopId, when known, is tried first as an entry id; then appId as an
    // id and as StartupWMClass; then the executable behind the window.
    RunningApplication application(const QString& appId, const QString& desktopId = {},
                                   const QString& executable = {});
    // The icon named by the entry's Icon key through the icon theme (an
    // absolute path is loaded as a file); null when there is none.
    QIcon entryIcon(const QString& desktopPath);
    // After the entries were read again.
    void clearIcons() { m_icons.clear(); }

private:
    const DesktopEntryIndex& m_index;
    QHash<QString, QIcon> m_icons; // desktop path -> icon, null too
};
