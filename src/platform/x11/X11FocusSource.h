#pragma once

#include "platform/FocusSource.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/x11/X11ApplicationResolver.h"
#include "platform/x11/X11ClientList.h"
#include "platform/x11/X11CompositingWatcher.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ServerClock.h"
#include "platform/x11/X11StackingKeeper.h"
#include "platform/x11/X11WindowReader.h"

#include <memory>
#include <xcb/xcb.h>

class X11WindowServices;

// The focus source of an X11 desktop run by an EWMH window manager. The window
// manager's _NET_ACTIVE_WINDOW on the root window is the source: each change
// wakes us through our own connection, and an activation is announced when
// the process behind the active window differs from the last one. Without a
// display or a window manager that keeps _NET_ACTIVE_WINDOW it says so once,
// knows no frontmost application, and waits quietly for one to appear.
class X11FocusSource final : public FocusSource {
    Q_OBJECT
public:
    // An empty display name means $DISPLAY.
    explicit X11FocusSource(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11FocusSource() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    QList<RunningApplication> runningApplications() const override;
    std::optional<QString> applicationPath(const QString& bundleID) const override;
    QIcon iconForFile(const QString& path) const override;
    bool openURL(const QUrl& url) override;
    bool isCompositing() const override;
    bool isAnythingActive() const override;
    const AppNames* applicationNames() const override { return &m_index.names(); }
    // Our floating windows go unmanaged (UnmanagedWindow) and are kept above
    // every managed window, fullscreen ones included (X11StackingKeeper):
    // a window manager puts a focused fullscreen window above all it
    // manages.
    void keepFromFocus(QWindow* window) override;
    // On the same connection.
    void showOnAllDesktops(QWindow* window) override;
    void setInputRegion(QWindow* window, const QRegion& region) override;
    void refuseCompositorShadow(QWindow* window) override;

    // Connected, and a window manager keeps _NET_ACTIVE_WINDOW.
    bool isFollowingFocus() const;
    // Whether the connection's socket is still watched.
    bool isListening() const { return m_connection.isListening(); }
    // Server time of the last change of _NET_ACTIVE_WINDOW, for measurements.
    xcb_timestamp_t lastActiveWindowChange() const { return m_lastActiveChange; }
    const DesktopEntryIndex& desktopEntries() const { return m_index; }

private:
    enum Atom { ActiveWindow, ClientList, SupportingWmCheck, Supported, AtomCount };

    void handleEvent(const xcb_generic_event_t& event);
    void processChanges();
    void checkWindowManager();
    void updateActiveWindow();
    // A listed window of the frontmost process, or none.
    xcb_window_t frontmostWindow() const;
    void warnOnce(bool& warned, const char* message);

    QByteArray m_displayName;
    X11Connection m_connection;
    DesktopEntryIndex m_index;
    std::unique_ptr<X11WindowReader> m_reader;
    std::unique_ptr<X11ClientList> m_clients;
    std::unique_ptr<X11ApplicationResolver> m_resolver;
    std::unique_ptr<X11CompositingWatcher> m_compositing;
    std::unique_ptr<X11StackingKeeper> m_stacking; // from our first floating window
    std::unique_ptr<X11WindowServices> m_windows;
    xcb_atom_t m_atoms[AtomCount] = {};

    bool m_wmReady = false;
    xcb_window_t m_wmCheckWindow = XCB_WINDOW_NONE;
    bool m_wmChanged = true;
    bool m_activeChanged = true;
    bool m_clientListChanged = true;
    xcb_timestamp_t m_lastActiveChange = 0;
    // The request that last read _NET_ACTIVE_WINDOW.
    std::optional<unsigned int> m_activeRead;
    X11ServerClock m_serverClock;
    // When _NET_ACTIVE_WINDOW last became None, while it still is.
    std::optional<std::chrono::steady_clock::time_point> m_noneSince;

    xcb_window_t m_activeWindow = XCB_WINDOW_NONE;
    xcb_window_t m_frontWindow = XCB_WINDOW_NONE; // last non-None active window
    quint64 m_frontProcess = 0;

    bool m_warnedNoDisplay = false;
    bool m_warnedNoWm = false;
    bool m_warnedLost = false;
};
