#include "platform/presence/ClockGapSource.h"

#include <ctime>

namespace {

std::chrono::nanoseconds readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Ticks further apart than this on the monotonic clock were not consecutive
// (tracking was paused); their gap says nothing about this interval.
constexpr std::chrono::seconds consecutiveTicks{3};

} // namespace

ClockGapSource::ClockGapSource(SuspendedReading suspended, std::function<SteadyPoint()> steady,
                               QObject* parent)
    : PresenceSource(parent), m_suspended(std::move(suspended)), m_steady(std::move(steady))
{
    if (!m_suspended)
        m_suspended = [] { return readClock(CLOCK_BOOTTIME) - readClock(CLOCK_MONOTONIC); };
    if (!m_steady)
        m_steady = [] { return std::chrono::steady_clock::now(); };
}

void ClockGapSource::check()
{
    const std::chrono::nanoseconds suspended = m_suspended();
    const SteadyPoint now = m_steady();
    const bool consecutive = m_lastTick && now - *m_lastTick <= consecutiveTicks;
    if (consecutive && suspended - *m_lastSuspended > sleepThreshold) {
        emit away(*m_lastTick);
        emit back(now);
    }
    m_lastSuspended = suspended;
    m_lastTick = now;
}
