#pragma once

#include "platform/PresenceSource.h"
#include "platform/wayland/WaylandConnection.h"

#include <chrono>
#include <memory>

struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

// Idle time on a Wayland compositor, which alone knows about input: the
// compositor tells us when nobody has touched the seat for the threshold and
// when input resumes. ext-idle-notify where offered, else KDE's older idle
// protocol (KWin, wlroots before 0.17). Nothing polls: both protocols send
// events only at those two moments.
class WaylandIdleSource final : public PresenceSource {
    Q_OBJECT
public:
    enum class Protocol { None, ExtIdleNotify, KdeIdle };

    // A threshold of 0 turns idle detection off. An empty socket name means
    // $WAYLAND_DISPLAY.
    explicit WaylandIdleSource(int thresholdSeconds, const QByteArray& socketName = {},
                               QObject* parent = nullptr);
    ~WaylandIdleSource() override;

    Protocol protocol() const { return m_protocol; }
    bool isAway() const { return m_away; }

private:
    void idled();
    void resumed();
    bool watchExtIdle(uint32_t timeoutMs);
    bool watchKdeIdle(uint32_t timeoutMs);

    std::unique_ptr<WaylandConnection> m_connection; // none while turned off
    std::chrono::seconds m_threshold;
    Protocol m_protocol = Protocol::None;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_notifier = nullptr;
    ext_idle_notification_v1* m_notification = nullptr;
    org_kde_kwin_idle* m_kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* m_kdeTimeout = nullptr;
    bool m_away = false;
};
