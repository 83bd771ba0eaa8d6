#pragma once

#include "platform/RunningApplication.h"
#include "platform/gnome/ShellFocusReport.h"

#include <QHash>
#include <QIcon>

class DesktopEntryIndex;

// Turns the Shell's description of a focused window into the application the
// user knows. The Shell's application id names a desktop entry; a window the
// Shell could not place ("window:N") is matched by its class and program, as
// on X11; without an entry the class stands for both id and name.
class GnomeApplicationResolver final {
public:
    explicit GnomeApplicationResolver(const DesktopEntryIndex& index);

    RunningApplication application(const ShellFocusReport& report);
    // The icon named by the entry's Icon key through the icon theme; null
    // when there is none.
    QIcon entryIcon(const QString& desktopPath);
    // After the entries were read again.
    void clearEntryIcons() { m_entryIcons.clear(); }

private:
    const DesktopEntryIndex& m_index;
    QHash<QString, QIcon> m_entryIcons; // desktop path -> icon, null too
};
