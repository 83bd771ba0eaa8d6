#pragma once

#include "store/StoredTime.h"

#include <string>

// Wall-clock texts ("09:12:03") of the instants of one local day, as
// LocalCalendar::clockText gives them, without asking the time zone for
// each: on a day of 24 hours under one offset the clock is the time since
// midnight. A day's page writes two for each session in the timeline and two
// in its list. Instants off that day, and every instant of a day on which
// the clocks change, are asked of the calendar.
class DayClock final {
public:
    DayClock(TimePoint midnight, TimePoint nextMidnight);

    std::string text(TimePoint instant) const;

private:
    TimePoint m_begin;
    TimePoint m_end;
    bool m_regular;
};
