#pragma once

#include "dashboard/data/DateRange.h"
#include "dashboard/data/DayTotals.h"
#include "dashboard/data/SessionSource.h"

#include <optional>
#include <string>
#include <vector>

// Everything one page or one API answer shows about a range, copied out of
// the shared tables so it can be rendered without holding their lock.
struct UsageReport {
    struct App {
        std::string bundleID;
        std::string name;
        double seconds = 0;
        std::int64_t sessions = 0;
    };
    struct Day {
        QDate day;
        double seconds = 0;
    };

    explicit UsageReport(DateRange r) : range(r) {}

    DateRange range;
    SessionSource::State state = SessionSource::State::Missing;
    std::string detail;
    double total = 0;
    std::int64_t sessionCount = 0;
    std::vector<App> apps;            // longest first
    std::vector<Day> days;            // every day of the range, for one app when `app` is set
    DayTotals::Hours hours{};         // the whole range, all applications
    std::optional<App> app;           // the application page's subject
    std::vector<SessionRow> sessions; // the day's sessions, or the application's newest
    std::vector<SessionRow> carried;  // sessions started before the day that ran into it
    bool sessionsCut = false;         // more sessions exist than were read
    // A writer held the file past the wait: `stale` when the figures are the
    // last ones read before, otherwise there are none to show.
    bool busy = false;
    bool stale = false;
};
