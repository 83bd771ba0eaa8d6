#pragma once

#include "store/StoredTime.h"

#include <chrono>
#include <functional>

// A steady clock and a wall clock that move only when the test says so: both
// together as time passes, or the wall clock alone, as when it is set.
class SplitClock final {
public:
    using SteadyPoint = std::chrono::steady_clock::time_point;

    SteadyPoint steady() const { return m_steady; }
    TimePoint wall() const { return m_wall; }

    // Time passes.
    void advance(double seconds)
    {
        m_steady += std::chrono::duration_cast<SteadyPoint::duration>(span(seconds));
        m_wall += std::chrono::duration_cast<TimePoint::duration>(span(seconds));
    }
    // Someone sets the wall clock.
    void jumpWall(double seconds)
    {
        m_wall += std::chrono::duration_cast<TimePoint::duration>(span(seconds));
    }
    // The steady instant `seconds` from now (negative: in the past).
    SteadyPoint at(double seconds) const
    {
        return m_steady + std::chrono::duration_cast<SteadyPoint::duration>(span(seconds));
    }

    std::function<SteadyPoint()> steadyFunction()
    {
        return [this] { return m_steady; };
    }
    std::function<TimePoint()> wallFunction()
    {
        return [this] { return m_wall; };
    }

private:
    static std::chrono::duration<double> span(double seconds)
    {
        return std::chrono::duration<double>(seconds);
    }

    SteadyPoint m_steady{std::chrono::hours(1000)};
    TimePoint m_wall{std::chrono::seconds(1'714'500'000)};
};
