#pragma once

#include "platform/RunningApplication.h"
#include "platform/x11/X11WindowIconCache.h"
#include "platform/x11/X11WindowReader.h"

#include <QHash>
#include <QIcon>
#include <QString>

class DesktopEntryIndex;

// Turns what a window says about itself into the application the user knows:
// the installed desktop entry's id, localized name and icon; without one, the
// WM_CLASS class as both id and name and the window's own icon.
class X11ApplicationResolver final {
public:
    X11ApplicationResolver(const DesktopEntryIndex& index, X11WindowReader& reader);

    RunningApplication application(const X11WindowInfo& window);
    // The icon named by the entry's Icon key through the icon theme (an
    // absolute path is loaded as a file); null when there is none.
    QIcon entryIcon(const QString& desktopPath);
    // The window's own icon, read when first used (see X11WindowIconCache).
    QIcon windowIcon(xcb_window_t window) { return m_windowIcons.icon(window); }

    // Forget cached icons: after the entries were read again, or for
    // windows that are gone.
    void clearEntryIcons() { m_entryIcons.clear(); }
    void forgetWindow(xcb_window_t window) { m_windowIcons.forget(window); }

private:
    const DesktopEntryIndex& m_index;
    QHash<QString, QIcon> m_entryIcons; // desktop path -> icon, null too
    X11WindowIconCache m_windowIcons;
};
