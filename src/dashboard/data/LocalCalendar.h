#pragma once

#include "store/StoredTime.h"

#include <QDate>
#include <string>

// Local calendar days as the tray counts them: a day runs from one local
// midnight to the next, in the time zone in force at the call, so a day on
// which the clocks change is 23 or 25 hours long.
namespace LocalCalendar {

// The first instant of the local day `date`.
TimePoint midnight(QDate date);

// The local day that holds `instant`.
QDate dateOf(TimePoint instant);

// Offset of local time from UTC at `instant`, in seconds.
long utcOffset(TimePoint instant);

// "2026-12-07T09:12:03.120+01:00": local time with its offset, for exports.
std::string isoLocal(TimePoint instant);

// "09:12:03" local time.
std::string clockText(TimePoint instant);

// Re-reads the local zone (TZ, /etc/localtime); called at the start of each
// request, so the local times of one page all use the same zone.
void followZone();

// Something that changes when the local zone changes (TZ, /etc/localtime), so
// tables keyed by local day know when to start again.
std::string zoneKey();

} // namespace LocalCalendar
