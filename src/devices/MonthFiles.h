#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// How a device's sessions are split into files: one SQLite file per month of
// their start (UTC, as stored), so a month that is over never changes again
// and a sync tool carries only the current month's file as it grows.
namespace MonthFiles {

// "2026-12" -> "sessions-2026-12.db".
std::string fileName(const std::string& month);
// The month a file of that form holds; nothing for any other name (sync
// tools' conflict copies and temporary files among them).
std::optional<std::string> monthOf(const std::string& fileName);
// The month's first instant and the next month's, as stored time text.
std::string monthStart(const std::string& month);
std::string nextMonthStart(const std::string& month);
// The month of a stored time text ("2026-12-14 19:00:00.000" -> "2026-12").
std::string monthOfTime(const std::string& storedTime);

// What a month's rows add up to: any insert, update or removal changes it.
struct Print {
    std::int64_t rows = 0;
    double seconds = 0;
    std::int64_t highestId = 0;
    std::int64_t idSum = 0;
    std::string lastEnd;
    bool operator==(const Print&) const = default;
};
using Prints = std::map<std::string, Print>;

} // namespace MonthFiles
