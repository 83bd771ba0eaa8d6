/*
 * Turns the X server's screen saver notifications into away() and back() signals. The constructor
 * stops early without a display or the extension; otherwise it subscribes on the root window and
 * then asks for the current state. From then on handleEvent() compares each notification with m_on
 * and emits only when that state changes.
 */
#include "platform/x11/X11ScreenSaverSource.h"

#include "platform/presence/PresenceLog.h"

#include <xcb/screensaver.h>

X11ScreenSaverSource::X11ScreenSaverSource(const QByteArray& displayName, QObject* parent)
    : PresenceSource(parent), m_connection(displayName)
{
    if (!m_connection.isConnected()) {
        qCDebug(chronvelPresence) << "no X display: the X screen saver is not watched";
        return;
    }
    xcb_connection_t* c = m_connection.xcb();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present) {
        qCDebug(chronvelPresence)
            << "the X server has no MIT-SCREEN-SAVER: its screen saver is not "
               "watched";
        return;
    }
    // The version must be asked before the extension's requests are used.
    XcbReply<xcb_screensaver_query_version_reply_t>(xcb_screensaver_query_version_reply(
        c,
        xcb_screensaver_query_version(c, XCB_SCREENSAVER_MAJOR_VERSION,
                                      XCB_SCREENSAVER_MINOR_VERSION),
        nullptr));
    // Extension events are numbered from a base the server assigns, so handleEvent() needs it to
    // recognise them. Being nonzero, it also makes isAvailable() true.
    m_firstEvent = extension->first_event;
    m_connection.setEventHandler([this](const xcb_generic_event_t& e) { handleEvent(e); });
    xcb_screensaver_select_input(c, m_connection.root(), XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    // Already on at start: away until it turns off.
    const XcbReply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
        c, xcb_screensaver_query_info(c, m_connection.root()), nullptr));
    m_on = info && info->state == XCB_SCREENSAVER_STATE_ON;
    m_connection.noteRoundTrip();
    // Nobody can be connected to a signal during construction, so the emit waits for the event
    // loop. With this as context, it is dropped if the object dies first.
    if (m_on)
        QMetaObject::invokeMethod(
            this, [this] { emit away(std::chrono::steady_clock::now()); }, Qt::QueuedConnection);
}

X11ScreenSaverSource::~X11ScreenSaverSource() = default;

void X11ScreenSaverSource::handleEvent(const xcb_generic_event_t& event)
{
    // The top bit only marks events sent by another client.
    if ((event.response_type & 0x7f) != m_firstEvent + XCB_SCREENSAVER_NOTIFY)
        return;
    const auto& notify = reinterpret_cast<const xcb_screensaver_notify_event_t&>(event);
    const bool on = notify.state != XCB_SCREENSAVER_STATE_OFF;
    if (on == m_on)
        return;
    m_on = on;
    const auto now = std::chrono::steady_clock::now();
    if (!on) {
        emit back(now);
        return;
    }
    // Its own timeout turns it on long after the last input, a lock key just
    // after one: either way use ended at the last input.
    xcb_connection_t* c = m_connection.xcb();
    const XcbReply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
        c, xcb_screensaver_query_info(c, m_connection.root()), nullptr));
    // With 600000 ms since the last input, away() carries a moment ten minutes ago. Without a
    // reply idle is 0 and away starts now.
    const std::chrono::milliseconds idle(info ? info->ms_since_user_input : 0);
    emit away(now - idle);
}
