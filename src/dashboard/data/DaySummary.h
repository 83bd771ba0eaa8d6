#pragma once

#include "dashboard/data/UsageReport.h"

#include <vector>

// A single day's figures from its own rows, without the per-day totals: the
// day view reads its rows for the timeline anyway, so the totals, the hours
// and the timeline come from one read and always agree, and the first page
// after start does not wait for the whole history to be counted.
namespace DaySummary {

// Fills the report's totals, applications (longest first), its one day and
// its hours from rows, every session that started on the report's day; the
// rows become the report's sessions. `carried` are sessions that started
// before the day: they add only the time they ran on it to its hours.
void fill(UsageReport& report, std::vector<SessionRow> rows, std::vector<SessionRow> carried = {});

} // namespace DaySummary
