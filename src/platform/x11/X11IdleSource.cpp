/*
 * Samples the X server's idle time on the program's tick and feeds it to an IdleWatch, whose away
 * and back signals are passed on as this source's own. Sampling needs an enabled watch, a display
 * and the screen saver extension; if one is missing, tick() does nothing.
 */
#include "platform/x11/X11IdleSource.h"

#include "platform/presence/PresenceLog.h"

#include <xcb/screensaver.h>

X11IdleSource::X11IdleSource(const QByteArray& displayName, std::chrono::milliseconds threshold,
                             QObject* parent)
    : PresenceSource(parent), m_connection(displayName), m_watch(threshold)
{
    connect(&m_watch, &IdleWatch::away, this, &PresenceSource::away);
    connect(&m_watch, &IdleWatch::back, this, &PresenceSource::back);
    if (!m_watch.isEnabled()) {
        qCDebug(chronvelPresence) << "idle detection is off (idleSeconds=0)";
        return;
    }
    if (!m_connection.isConnected()) {
        qCDebug(chronvelPresence) << "no X display: idle time is not watched";
        return;
    }
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(m_connection.xcb(), &xcb_screensaver_id);
    if (!extension || !extension->present) {
        qCDebug(chronvelPresence)
            << "the X server has no MIT-SCREEN-SAVER: idle time is not watched";
        return;
    }
    m_available = true;
}

X11IdleSource::~X11IdleSource() = default;

void X11IdleSource::tick()
{
    if (!m_available)
        return;
    // Past the threshold an inhibitor's end is looked for each second, so the
    // cut lands within a second of it.
    if (m_watch.isAway() || m_watch.isPastThreshold()) {
        // The tick count is left alone here, so normal sampling later resumes from where it stood.
        sample();
        return;
    }
    if (!m_sessionOpen) {
        // A newly opened session starts counting from zero, so its first regular sample comes on
        // the fifth tick.
        m_ticks = 0;
        return;
    }
    if (++m_ticks >= ticksPerSample) {
        m_ticks = 0;
        sample();
    }
}

void X11IdleSource::sample()
{
    xcb_connection_t* c = m_connection.xcb();
    const xcb_screensaver_query_info_cookie_t cookie =
        xcb_screensaver_query_info(c, m_connection.root());
    const XcbReply<xcb_screensaver_query_info_reply_t> reply(
        xcb_screensaver_query_info_reply(c, cookie, nullptr));
    // Taken after the reply, since the round trip may block and the idle time counts back from
    // about now: 90000 ms means the last input was 90 seconds ago.
    const auto now = std::chrono::steady_clock::now();
    // A missing reply on a live connection skips just this sample. A broken connection ends
    // sampling for good, as nothing sets m_available again.
    if (!reply) {
        if (!m_connection.isConnected()) {
            m_available = false;
            qCDebug(chronvelPresence) << "the X connection broke: idle time is no longer watched";
        }
        return;
    }
    const std::chrono::milliseconds idle(reply->ms_since_user_input);
    m_watch.sample(idle, now);
}
