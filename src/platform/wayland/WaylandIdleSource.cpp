/*
 * Turns the compositor's idle and resume events into the away and back signals. The constructor
 * opens a connection, binds the seat and tries one idle protocol, then the other; both feed
 * idled() and resumed(), which share one flag so that a repeated event is not reported twice.
 * Times come from the arrival of the event batch, not from when a handler runs.
 */
#include "platform/wayland/WaylandIdleSource.h"

#include "platform/wayland/WaylandLog.h"

#include <QDebug>
#include <wayland-client.h>
#include <wayland/ext-idle-notify-v1-client.h>
#include <wayland/kde-idle-client.h>

WaylandIdleSource::WaylandIdleSource(int thresholdSeconds, const QByteArray& socketName,
                                     QObject* parent)
    : PresenceSource(parent), m_threshold(std::max(thresholdSeconds, 0))
{
    // A negative threshold was raised to 0 and ends here too. No connection is opened, so the
    // destructor has to allow for a null one.
    if (m_threshold.count() == 0)
        return;
    m_connection = std::make_unique<WaylandConnection>(socketName);
    if (!m_connection->isConnected())
        return;
    // Idle is per seat; a desktop session has one.
    m_seat = static_cast<wl_seat*>(m_connection->bind(&wl_seat_interface, 1));
    // Both protocols count in milliseconds: a threshold of 300 seconds is sent as 300000.
    const auto timeoutMs = uint32_t(std::chrono::milliseconds(m_threshold).count());
    // KDE's protocol is tried only when the first is not offered, so idled() is never fed by both.
    if (!m_seat || !(watchExtIdle(timeoutMs) || watchKdeIdle(timeoutMs))) {
        qCDebug(chronvelWayland,
                "Wayland: the compositor offers no idle notification; idle time is not seen");
        return;
    }
    m_connection->flush();
}

WaylandIdleSource::~WaylandIdleSource()
{
    // Each object goes before the manager it came from, and the flush sends these requests while
    // the connection still exists.
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    if (m_notifier)
        ext_idle_notifier_v1_destroy(m_notifier);
    if (m_kdeTimeout)
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_connection)
        m_connection->flush();
}

bool WaylandIdleSource::watchExtIdle(uint32_t timeoutMs)
{
    m_notifier =
        static_cast<ext_idle_notifier_v1*>(m_connection->bind(&ext_idle_notifier_v1_interface, 1));
    if (!m_notifier)
        return false;
    m_notification = ext_idle_notifier_v1_get_idle_notification(m_notifier, timeoutMs, m_seat);
    // Static because libwayland keeps the pointer, not a copy, for as long as the object lives.
    static const ext_idle_notification_v1_listener listener = {
        [](void* self, ext_idle_notification_v1*) {
            static_cast<WaylandIdleSource*>(self)->idled();
        },
        [](void* self, ext_idle_notification_v1*) {
            static_cast<WaylandIdleSource*>(self)->resumed();
        },
    };
    ext_idle_notification_v1_add_listener(m_notification, &listener, this);
    m_protocol = Protocol::ExtIdleNotify;
    return true;
}

bool WaylandIdleSource::watchKdeIdle(uint32_t timeoutMs)
{
    m_kdeIdle =
        static_cast<org_kde_kwin_idle*>(m_connection->bind(&org_kde_kwin_idle_interface, 1));
    if (!m_kdeIdle)
        return false;
    m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, timeoutMs);
    static const org_kde_kwin_idle_timeout_listener listener = {
        [](void* self, org_kde_kwin_idle_timeout*) {
            static_cast<WaylandIdleSource*>(self)->idled();
        },
        [](void* self, org_kde_kwin_idle_timeout*) {
            static_cast<WaylandIdleSource*>(self)->resumed();
        },
    };
    org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &listener, this);
    m_protocol = Protocol::KdeIdle;
    return true;
}

void WaylandIdleSource::idled()
{
    if (m_away)
        return;
    // Set before the signal, so a slot asking isAway() gets the new state. With a threshold of 300
    // seconds, a batch arriving at 12:10:00 reports away since 12:05:00.
    m_away = true;
    // The compositor speaks once the threshold has run out since the last
    // input, so that input lies one threshold back.
    emit away(m_connection->batchArrival() - m_threshold);
}

void WaylandIdleSource::resumed()
{
    if (!m_away)
        return;
    m_away = false;
    emit back(m_connection->batchArrival());
}
