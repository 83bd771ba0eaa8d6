#pragma once

#include "dashboard/data/SessionSource.h"
#include "dashboard/data/UsageReport.h"

#include <string>
#include <string_view>

// The machine-readable forms: the JSON API and the CSV export. Durations are
// seconds; times are local with their UTC offset (RFC 3339).
namespace Exports {

std::string jsonString(std::string_view text);

// /api/v1/summary: the range, its total, applications, days and hours.
std::string summaryJson(const UsageReport& report);

// /api/v1/sessions is written in pieces: the opening, one object per
// session (with a leading comma from the second on), the closing.
std::string sessionsOpening(const DateRange& range);
std::string sessionJson(const SessionRow& row, bool first);
std::string sessionsClosing();

// The CSV export, one line per session.
std::string csvHeader();
std::string csvLine(const SessionRow& row);

} // namespace Exports
