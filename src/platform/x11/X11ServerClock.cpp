#include "platform/x11/X11ServerClock.h"

#include "platform/x11/X11Connection.h"

#include <cstdint>

X11ServerClock::~X11ServerClock()
{
    if (m_probe != XCB_WINDOW_NONE && m_connection->isConnected())
        xcb_destroy_window(m_connection->xcb(), m_probe);
}

void X11ServerClock::start(X11Connection& connection, SteadyPoint sentAt)
{
    if (!connection.isConnected())
        return;
    m_connection = &connection;
    xcb_connection_t* xcb = connection.xcb();
    // An input-only window nobody sees; only its property events matter.
    m_probe = xcb_generate_id(xcb);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, m_probe, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // Appending nothing changes nothing, yet the server stamps the change.
    xcb_change_property(xcb, XCB_PROP_MODE_APPEND, m_probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(xcb);
    m_probeSent = sentAt;
}

bool X11ServerClock::handleEvent(const xcb_generic_event_t& event)
{
    if (m_probe == XCB_WINDOW_NONE || (event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window != m_probe)
        return false;
    // The stamp lies between sending and this answer; sending is the end
    // that no stall of ours can move.
    tie(notify.time, m_probeSent);
    xcb_destroy_window(m_connection->xcb(), m_probe);
    xcb_flush(m_connection->xcb());
    m_probe = XCB_WINDOW_NONE;
    return true;
}

void X11ServerClock::tie(xcb_timestamp_t serverTime, SteadyPoint at)
{
    m_baseServer = serverTime;
    m_baseSteady = at;
}

X11ServerClock::SteadyPoint X11ServerClock::map(xcb_timestamp_t serverTime, SteadyPoint now)
{
    // CurrentTime (0) is no time at all.
    if (serverTime == XCB_CURRENT_TIME)
        return now;
    if (!m_baseServer) {
        tie(serverTime, now);
        return now;
    }
    // The signed difference survives the wrap of the server's counter.
    const auto delta = std::chrono::milliseconds(int32_t(serverTime - *m_baseServer));
    const SteadyPoint mapped = m_baseSteady + delta;
    if (mapped <= now)
        return mapped;
    tie(serverTime, now);
    return now;
}
