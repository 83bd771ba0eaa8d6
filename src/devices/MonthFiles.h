#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// How a device's sessions are split into files, by the day of their start
// (UTC, as stored). A month that is over is one file, "sessions-2026-11.db",
// that never changes again; the current month is one file a day,
// "sessions-2026-12-14.db", so the file rewritten as the open session grows
// holds one day's rows rather than a month's. When a month is over its days
// become its month file. A key is "YYYY-MM" or "YYYY-MM-DD".
namespace MonthFiles {

// "2026-12" -> "sessions-2026-12.db", "2026-12-14" -> "sessions-2026-12-14.db".
std::string fileName(const std::string& key);
// The key a file of that form holds; nothing for any other name (sync
// tools' conflict copies and temporary files among them).
std::optional<std::string> keyOf(const std::string& fileName);
bool isDay(const std::string& key);
// The first instant of the key's stretch and of the next, as stored time text.
std::string start(const std::string& key);
std::string end(const std::string& key);
// The key a session belongs to, given its start and the current month
// ("2026-12"): its day in the current month (or later), else its month.
std::string keyFor(const std::string& storedTime, const std::string& currentMonth);

// What a stretch's rows add up to: any insert, update or removal changes it.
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
