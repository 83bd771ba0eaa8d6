/*
 * Tracks whether the compositing selection of our screen has an owner. The constructor subscribes
 * to owner changes and then asks for the current owner; later events reach handleEvent(), which
 * updates the state and signals real changes. It has no event loop of its own: whoever handles the
 * connection's events must pass them on.
 */
#include "platform/x11/X11CompositingWatcher.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <xcb/xfixes.h>

X11CompositingWatcher::X11CompositingWatcher(X11Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    if (!m_connection.isConnected())
        return;
    // On screen 0 the name is _NET_WM_CM_S0.
    m_selection =
        m_connection.internAtoms({"_NET_WM_CM_S" + QByteArray::number(m_connection.screenNumber())})
            .first();
    xcb_connection_t* c = m_connection.xcb();

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The version must be agreed on before any other XFixes request.
        XcbReply<xcb_xfixes_query_version_reply_t>(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(
            c, m_connection.root(), m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // The server assigns extension event codes at run time, so the code is an offset from
        // first_event. Without XFixes it stays -1 and handleEvent() declines everything.
        m_notifyEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    }
    // Asked after subscribing, so that no change falls in between.
    if (const XcbReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
        owner)
        m_compositing = owner->owner != XCB_WINDOW_NONE;
    m_connection.noteRoundTrip();
}

bool X11CompositingWatcher::handleEvent(const xcb_generic_event_t& event)
{
    // The top bit of response_type only marks events sent by another client, so it is masked off
    // before comparing.
    if (m_notifyEvent < 0 || (event.response_type & 0x7f) != m_notifyEvent)
        return false;
    const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notify.selection != m_selection)
        return true;
    // A destroyed owner window or a closed owner client counts as no compositor, whatever the
    // owner field says.
    setCompositing(notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                   notify.owner != XCB_WINDOW_NONE);
    return true;
}

void X11CompositingWatcher::setCompositing(bool compositing)
{
    if (compositing == m_compositing)
        return;
    m_compositing = compositing;
    emit compositingChanged(compositing);
}
