/*
 * Gives clock texts by arithmetic on days the constructor found regular, and through the calendar
 * otherwise.
 */
#include "dashboard/data/DayClock.h"

#include "dashboard/data/LocalCalendar.h"

using namespace std::chrono;

// The offset is taken a second before the next midnight, as that midnight may already have a new
// one.
DayClock::DayClock(TimePoint midnight, TimePoint nextMidnight)
    : m_begin(midnight), m_end(nextMidnight),
      m_regular(nextMidnight - midnight == hours(24) &&
                LocalCalendar::utcOffset(midnight) ==
                    LocalCalendar::utcOffset(nextMidnight - seconds(1)))
{}

std::string DayClock::text(TimePoint instant) const
{
    if (!m_regular || instant < m_begin || instant >= m_end)
        return LocalCalendar::clockText(instant);
    // Whole seconds since midnight, as the calendar floors them.
    const auto into = int(duration_cast<seconds>(instant - m_begin).count());
    // 33123 seconds give 9, 12 and 3, so 09:12:03.
    const int parts[3] = {into / 3600, into / 60 % 60, into % 60};
    std::string clock = "00:00:00";
    for (int i = 0; i < 3; ++i) {
        clock[std::size_t(3 * i)] = char('0' + parts[i] / 10);
        clock[std::size_t(3 * i + 1)] = char('0' + parts[i] % 10);
    }
    return clock;
}
