#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <xcb/xcb.h>

class X11Connection;

// What a client window says about the program behind it.
struct X11WindowInfo {
    xcb_window_t window = XCB_WINDOW_NONE;
    bool exists = false;    // false when the window was gone before we asked
    qint64 pid = 0;         // 0 when unknown
    quint64 processKey = 0; // equal for all windows of one process
    QString wmInstance;
    QString wmClass;
    QString executable; // /proc/PID/exe, when readable

    // A window we know nothing of; its own id stands for its process.
    static X11WindowInfo unknown(xcb_window_t window);
};

// Reads the identity of windows: the PID from the X-Resource extension (the
// server knows the local client's PID even when the program never says it),
// else _NET_WM_PID; WM_CLASS; the window's own icon. Requests for many
// windows go out together and cost one round trip.
class X11WindowReader final {
public:
    explicit X11WindowReader(X11Connection& connection);

    QList<X11WindowInfo> inspect(const QList<xcb_window_t>& windows);
    X11WindowInfo inspect(xcb_window_t window) { return inspect(QList{window}).first(); }
    // _NET_WM_ICON in all the sizes the window offers; null when none.
    QIcon icon(xcb_window_t window);

private:
    X11Connection& m_connection;
    xcb_atom_t m_netWmPid = XCB_ATOM_NONE;
    xcb_atom_t m_netWmIcon = XCB_ATOM_NONE;
    bool m_hasClientIds = false;
};
