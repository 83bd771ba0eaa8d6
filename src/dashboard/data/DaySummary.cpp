/*
 * Sums up one day in a single pass over its rows, which feeds the applications, the total and the
 * hours together; sessions carried over from earlier days add only to the hours. Figures are added
 * to what the report already holds, so it has to come in without any.
 */
#include "dashboard/data/DaySummary.h"

#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/StoredText.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <unordered_map>

using namespace std::chrono;

namespace {

// Seconds from local midnight to start, as DayTotals counts them: from the
// day's first instant on a day of 24 hours, by the wall clock on a day the
// clocks change.
double intoDay(TimePoint start, TimePoint midnight, bool regular)
{
    if (regular)
        return duration<double>(start - midnight).count();
    // Where the clocks jump from 2 to 3, a start at 10:00 is only nine hours after midnight but
    // belongs to hour 10.
    const std::time_t t = system_clock::to_time_t(floor<seconds>(start));
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

} // namespace

void DaySummary::fill(UsageReport& report, std::vector<SessionRow> rows,
                      std::vector<SessionRow> carried)
{
    const TimePoint begin = report.range.begin();
    const TimePoint end = report.range.end();
    const bool regular = end - begin == hours(24) &&
                         LocalCalendar::utcOffset(begin) == LocalCalendar::utcOffset(end - 1s);
    std::unordered_map<std::string, std::size_t> index;
    for (const SessionRow& row : rows) {
        const auto [it, added] = index.try_emplace(row.bundleID, report.apps.size());
        if (added)
            report.apps.push_back({row.bundleID, row.appName, 0.0, 0});
        UsageReport::App& app = report.apps[it->second];
        app.name = row.appName; // rows come in time order: the newest name wins
        app.seconds += row.duration;
        app.sessions += 1;
        report.total += row.duration;
        report.sessionCount += 1;
        const TimePoint start = StoredText::instant(row.startTime);
        // On a regular day, a start at 23:30 lasting 3600 seconds adds 3600 to the total but only
        // 1800 to this day's hours.
        const double within = duration<double>(end - start).count();
        DayTotals::spread(report.hours, intoDay(start, begin, regular),
                          std::min(row.duration, within));
    }
    // Drops sessions that were over by midnight: begun 600 seconds before it, one of 600 seconds
    // goes, one of 900 stays with 300 left.
    std::erase_if(carried, [begin](const SessionRow& row) {
        return duration<double>(begin - StoredText::instant(row.startTime)).count() >= row.duration;
    });
    for (const SessionRow& row : carried) {
        const double ran =
            row.duration - duration<double>(begin - StoredText::instant(row.startTime)).count();
        DayTotals::spread(report.hours, 0.0, std::min(ran, duration<double>(end - begin).count()));
    }
    report.carried = std::move(carried);
    // Sorted only now, as index holds positions in apps that sorting would upset. Equal times keep
    // the order of first appearance.
    std::stable_sort(report.apps.begin(), report.apps.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    report.days = {{report.range.first(), report.total}};
    report.sessions = std::move(rows);
}
