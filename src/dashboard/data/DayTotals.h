#pragma once

#include "dashboard/data/SessionSource.h"
#include "store/StoredTime.h"

#include <QDate>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Totals per local day and application, and per hour of the day, kept in
// memory so no page walks the history again. A session counts on the local
// day it started, with its whole duration, as in the tray; its seconds are
// placed in the hours (of whichever days) they happened in. Rows can be
// taken out again exactly as they were put in, so a changed row is its old
// self removed and its new self added.
class DayTotals final {
public:
    struct AppTotal {
        int app;
        double seconds;
        std::int64_t sessions;
    };
    using Hours = std::array<double, 24>;

    void add(const SessionSource::RawRow& row) { apply(row, 1); }
    void remove(const SessionSource::RawRow& row) { apply(row, -1); }
    void clear();

    // Longest first.
    std::vector<AppTotal> appTotals(QDate first, QDate last) const;
    double dayTotal(QDate day) const;
    double appDayTotal(int app, QDate day) const;
    Hours hours(QDate first, QDate last) const;
    std::int64_t sessionCount(QDate first, QDate last, int app = -1) const;
    std::int64_t allSessionsOf(int app) const;

    int appIndex(const std::string& bundleID) const;
    const std::string& bundleID(int app) const { return m_bundles[std::size_t(app)]; }
    const std::string& appName(int app) const { return m_names[std::size_t(app)]; }

    // Adds `seconds` of use starting `intoDay` seconds after midnight to the
    // hours of one day; what runs past its last hour stays in that hour.
    static void spread(Hours& hours, double intoDay, double seconds);

private:
    struct Day {
        std::vector<double> seconds; // by application index, sessions started that day
        std::vector<std::int64_t> sessions;
        Hours hours{}; // seconds that happened that day, whoever started them
    };
    // One local day's bounds: rows come in time order, so most instants are
    // placed by two comparisons.
    struct DayWindow {
        TimePoint begin;
        TimePoint end;
        Day* day = nullptr;  // in m_days
        bool regular = true; // 24 hours long, no change of offset
        bool holds(TimePoint instant) const { return day && instant >= begin && instant < end; }
    };

    void apply(const SessionSource::RawRow& row, int sign);
    Day& dayOf(TimePoint instant, DayWindow& window);
    int internApp(std::string_view bundleID, std::string_view name);
    void placeHours(TimePoint start, double seconds, double sign);

    // Looked up by the row's text without making a string of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::map<std::int64_t, Day> m_days;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> m_appIndex;
    std::vector<std::string> m_bundles;
    std::vector<std::string> m_names;
    std::vector<std::int64_t> m_appSessions;
    DayWindow m_startWindow; // the day the last row started on
    DayWindow m_hourWindow;  // the day the last row ran into after it
};
