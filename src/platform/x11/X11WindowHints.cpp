#include "platform/x11/X11WindowHints.h"

#include "platform/x11/X11Connection.h"

#include <xcb/shape.h>

X11WindowHints::X11WindowHints(X11Connection& connection) : m_connection(connection)
{
    if (m_connection.isConnected()) {
        const auto atoms = m_connection.internAtoms(
            {"_NET_WM_DESKTOP", "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
             "_NET_WM_STATE_SKIP_PAGER", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "_COMPTON_SHADOW",
             "_NET_WM_WINDOW_OPACITY"});
        m_wmDesktop = atoms.value(0);
        m_wmState = atoms.value(1);
        m_skipTaskbar = atoms.value(2);
        m_skipPager = atoms.value(3);
        m_wmProtocols = atoms.value(4);
        m_wmTakeFocus = atoms.value(5);
        m_comptonShadow = atoms.value(6);
        m_windowOpacity = atoms.value(7);
    }
}

void X11WindowHints::sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                                         std::array<uint32_t, 3> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = data[0];
    message.data.data32[1] = data[1];
    message.data.data32[2] = data[2];
    // Source 2 (a pager's request) where the message has one: window
    // managers apply it without weighing it against their own rules.
    message.data.data32[3] = 2;
    xcb_send_event(m_connection.xcb(), 0, m_connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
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
    sendToWindowManager(window, m_wmDesktop, {allDesktops, 2, 0});
    // Floating helpers have no place in task bars and pagers; Qt marks tool
    // windows only as utility windows, which many panels still list.
    if (m_wmState != XCB_ATOM_NONE && m_skipTaskbar != XCB_ATOM_NONE)
        sendToWindowManager(window, m_wmState, {1 /* add */, m_skipTaskbar, m_skipPager});
    xcb_flush(c);
}

void X11WindowHints::setInputShape(xcb_window_t window,
                                   const std::vector<xcb_rectangle_t>& rectangles)
{
    if (!m_connection.isConnected())
        return;
    xcb_connection_t* c = m_connection.xcb();
    if (rectangles.empty())
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
    else
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             window, 0, 0, uint32_t(rectangles.size()), rectangles.data());
    // Some window managers (openbox) frame the window without copying its
    // input shape to the frame, which then takes the clicks the window lets
    // through. A frameless window fills its frame, so the frame gets the same
    // shape, moved by where the window sits in it.
    if (const xcb_window_t parent = frameOf(window)) {
        const XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, parent, 0, 0), nullptr));
        const int16_t dx = at ? at->dst_x : 0;
        const int16_t dy = at ? at->dst_y : 0;
        if (rectangles.empty())
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, parent, 0, 0, XCB_NONE);
        else
            xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                 XCB_CLIP_ORDERING_UNSORTED, parent, dx, dy,
                                 uint32_t(rectangles.size()), rectangles.data());
    }
    xcb_flush(c);
}

void X11WindowHints::refuseFocus(xcb_window_t window)
{
    if (!m_connection.isConnected() || m_wmProtocols == XCB_ATOM_NONE ||
        m_wmTakeFocus == XCB_ATOM_NONE)
        return;
    const QList<uint32_t> protocols =
        m_connection.cardinalsProperty(window, m_wmProtocols, XCB_ATOM_ATOM, 64);
    if (!protocols.contains(m_wmTakeFocus))
        return;
    std::vector<uint32_t> kept;
    for (const uint32_t atom : protocols) {
        if (atom != m_wmTakeFocus)
            kept.push_back(atom);
    }
    xcb_change_property(m_connection.xcb(), XCB_PROP_MODE_REPLACE, window, m_wmProtocols,
                        XCB_ATOM_ATOM, 32, uint32_t(kept.size()), kept.data());
    xcb_flush(m_connection.xcb());
}

xcb_window_t X11WindowHints::frameOf(xcb_window_t window)
{
    xcb_connection_t* c = m_connection.xcb();
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
    return parent == m_connection.root() ? XCB_NONE : parent;
}

void X11WindowHints::refuseCompositorShadow(xcb_window_t window)
{
    if (!m_connection.isConnected() || m_comptonShadow == XCB_ATOM_NONE ||
        m_windowOpacity == XCB_ATOM_NONE)
        return;
    xcb_connection_t* c = m_connection.xcb();
    const uint32_t noShadow = 0;
    const uint32_t opaque = 0xFFFFFFFF;
    for (const xcb_window_t target : {window, frameOf(window)}) {
        if (target == XCB_NONE)
            continue;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, target, m_comptonShadow, XCB_ATOM_CARDINAL,
                            32, 1, &noShadow);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, target, m_windowOpacity, XCB_ATOM_CARDINAL,
                            32, 1, &opaque);
    }
    xcb_flush(c);
}
