#pragma once

#include <QObject>
#include <xcb/xcb.h>

class X11Connection;

// Whether a compositing manager runs: one owns the selection _NET_WM_CM_S<n>
// of our screen. XFixes tells when the owner changes, so nothing is polled.
class X11CompositingWatcher final : public QObject {
    Q_OBJECT
public:
    explicit X11CompositingWatcher(X11Connection& connection, QObject* parent = nullptr);

    bool isCompositing() const { return m_compositing; }
    // Takes the events that concern the selection; false for all others.
    bool handleEvent(const xcb_generic_event_t& event);

signals:
    void compositingChanged(bool compositing);

private:
    void setCompositing(bool compositing);

    X11Connection& m_connection;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    int m_notifyEvent = -1; // XFixes SelectionNotify, when the server has XFixes
    bool m_compositing = false;
};
