#include "platform/x11/X11WindowHints.h"

#include "platform/x11/X11Connection.h"

X11WindowHints::X11WindowHints(X11Connection& connection) : m_connection(connection)
{
    if (m_connection.isConnected())
        m_wmDesktop = m_connection.internAtoms({"_NET_WM_DESKTOP"}).first();
}

void X11WindowHints::showOnAllDesktops(xcb_window_t window)
{
    if (!m_connection.isConnected() || m_wmDesktop == XCB_ATOM_NONE)
        return;
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_connection_t* c = m_connection.xcb();
    // The property is what a window manager reads when it maps the window;
    // a mapped window is moved by asking the window manager. Both are sent,
    // as we do not know which state the window is in on the server.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, m_wmDesktop, XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_wmDesktop;
    message.data.data32[0] = allDesktops;
    // Source 2, a pager's request: window managers apply it without weighing
    // it against their own placement rules.
    message.data.data32[1] = 2;
    xcb_send_event(c, 0, m_connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}
