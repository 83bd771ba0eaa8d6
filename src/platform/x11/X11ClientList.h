#pragma once

#include "platform/x11/X11WindowReader.h"

#include <QHash>
#include <QList>
#include <functional>
#include <xcb/xcb.h>

class X11Connection;

// The window manager's _NET_CLIENT_LIST, read again only after it changed,
// and what each listed window says about its program, read once per window.
class X11ClientList final {
public:
    X11ClientList(X11Connection& connection, X11WindowReader& reader, xcb_atom_t clientListAtom);

    // The list changed on the server; the next question reads it again.
    void markChanged() { m_changed = true; }
    QList<xcb_window_t> windows();
    // Infos of many windows, asking the server only about new ones.
    QList<X11WindowInfo> infos(const QList<xcb_window_t>& windows);
    X11WindowInfo info(xcb_window_t window) { return infos({window}).first(); }

    // Called for each window that left the list.
    std::function<void(xcb_window_t)> onWindowGone;

private:
    X11Connection& m_connection;
    X11WindowReader& m_reader;
    xcb_atom_t m_clientListAtom;
    bool m_changed = true;
    QList<xcb_window_t> m_windows;
    QHash<xcb_window_t, X11WindowInfo> m_infos;
};
