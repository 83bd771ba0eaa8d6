#pragma once

#include "platform/PresenceSource.h"

#include <chrono>
#include <functional>
#include <optional>

// Tells that the machine slept without asking anyone: the boot-time clock runs
// on through a suspend while the monotonic clock stands still, so their
// difference grows by the time spent asleep. Checked on a tick the program
// already has, never on a timer of its own. The use before the sleep ends at
// the earlier tick; the user is back at the later one.
class ClockGapSource final : public PresenceSource {
    Q_OBJECT
public:
    using SteadyPoint = std::chrono::steady_clock::time_point;
    // Time spent suspended since boot (boot-time clock minus monotonic clock).
    using SuspendedReading = std::function<std::chrono::nanoseconds()>;

    static constexpr std::chrono::seconds sleepThreshold{5};

    // Empty functions mean the system's clocks.
    explicit ClockGapSource(SuspendedReading suspended = {},
                            std::function<SteadyPoint()> steady = {}, QObject* parent = nullptr);

    // One tick; compares with the previous one.
    void check();

private:
    SuspendedReading m_suspended;
    std::function<SteadyPoint()> m_steady;
    std::optional<std::chrono::nanoseconds> m_lastSuspended;
    std::optional<SteadyPoint> m_lastTick;
};
