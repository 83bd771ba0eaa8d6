/*
 * Converts between stored times, keys and file names. dateOf() is the one parser: keyOf() uses it
 * to turn away names without a real date, and start() and end() use it to find a stretch's bounds.
 * Fields are zero-padded and of fixed width, so text order is time order.
 */
#include "devices/MonthFiles.h"

#include <chrono>
#include <cstdio>

namespace MonthFiles {

namespace {

constexpr const char* prefix = "sessions-";
constexpr const char* suffix = ".db";

bool isDigits(const std::string& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

std::optional<std::chrono::year_month_day> dateOf(const std::string& key)
{
    using namespace std::chrono;
    // The size test comes first so that key[4] exists, and the digit tests come before stoi(),
    // which throws on text without a number.
    if ((key.size() != 7 && key.size() != 10) || key[4] != '-' || !isDigits(key, 0, 4) ||
        !isDigits(key, 5, 2))
        return std::nullopt;
    unsigned dayNumber = 1;
    if (key.size() == 10) {
        if (key[7] != '-' || !isDigits(key, 8, 2))
            return std::nullopt;
        dayNumber = unsigned(std::stoi(key.substr(8, 2)));
    }
    const year_month_day date{year(std::stoi(key.substr(0, 4))),
                              month(unsigned(std::stoi(key.substr(5, 2)))), day(dayNumber)};
    // Turns away what has the right form but is no date, such as 2026-02-30.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string text(const std::chrono::year_month_day& date)
{
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u 00:00:00.000", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()));
    return out;
}

} // namespace

std::string fileName(const std::string& key)
{
    return prefix + key + suffix;
}

std::optional<std::string> keyOf(const std::string& name)
{
    const std::string head(prefix);
    const std::string tail(suffix);
    // The length test leaves at least one character for the key and keeps head and tail from
    // overlapping.
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string key = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (!dateOf(key))
        return std::nullopt;
    return key;
}

bool isDay(const std::string& key)
{
    return key.size() == 10;
}

std::string start(const std::string& key)
{
    // The key must be one keyOf() accepts, as the date is taken without a test; the same holds for
    // end().
    return text(*dateOf(key));
}

std::string end(const std::string& key)
{
    using namespace std::chrono;
    const year_month_day date = *dateOf(key);
    // Day arithmetic goes through sys_days to carry over month and year ends: "2026-12-31" ends at
    // 2027-01-01.
    if (isDay(key))
        return text(year_month_day(sys_days(date) + days(1)));
    return text(year_month_day(date.year() / date.month() / 1) + months(1));
}

std::string keyFor(const std::string& storedTime, const std::string& currentMonth)
{
    // With current month "2026-12", a start on 2026-12-14 gives "2026-12-14" and one on 2026-11-30
    // gives "2026-11".
    return storedTime.substr(0, 7) >= currentMonth ? storedTime.substr(0, 10)
                                                   : storedTime.substr(0, 7);
}

} // namespace MonthFiles
