/*
 * Holds one settable time point and hands it out directly or through a callable.
 */
#pragma once

#include "store/StoredTime.h"

#include <chrono>
#include <functional>

// A clock that moves only when the test says so.
class ManualClock final {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1'714'500'000)))
        : m_now(start)
    {}

    TimePoint now() const { return m_now; }
    void set(TimePoint t) { m_now = t; }
    void advance(double seconds)
    {
        // The cast drops fractions finer than TimePoint's tick.
        m_now +=
            std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
    }
    // The callable reads this object at each call, so the clock must outlive it.
    std::function<TimePoint()> function()
    {
        return [this] { return m_now; };
    }

private:
    TimePoint m_now;
};
