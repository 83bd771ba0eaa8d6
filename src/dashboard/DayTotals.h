#pragma once

#include "dashboard/SessionSource.h"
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
// memory. Built once from the whole file and then topped up with the rows
// whose id is above the last one seen, so no page walks the history again.
// A session counts on the local day it started, with its whole duration, as
// in the tray.
class DayTotals final {
public:
    struct AppTotal {
        int app;
        double seconds;
        std::int64_t sessions;
    };
    using Hours = std::array<double, 24>;

    // Reads what was stored since the last call (in short batches). Starts
    // again when the file or the time zone has changed.
    bool topUp(SessionSource& source);
    void clear();

    std::int64_t lastId() const { return m_lastId; }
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
    // hours of the day, wrapping past midnight; whole days add to every hour.
    static void spread(Hours& hours, double intoDay, double seconds);

private:
    struct Day {
        std::vector<double> seconds; // by application index
        std::vector<std::int64_t> sessions;
        Hours hours{};
    };
    // The local day the last row fell on, as its bounds in stored time text:
    // rows come in time order, so most rows are placed by two comparisons.
    struct DayWindow {
        std::string beginText;
        std::string endText;
        TimePoint begin;
        std::int64_t julianDay = 0;
        bool regular = true; // 24 hours long, no change of offset
    };

    void add(const SessionSource::RawRow& row);
    void place(TimePoint start);
    int internApp(std::string_view bundleID, std::string_view name);
    void spreadOverHours(Hours& hours, TimePoint start, double seconds) const;

    // Looked up by the row's text without making a string of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::map<std::int64_t, Day> m_days;
    Day* m_day = nullptr; // the window's day in m_days
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> m_appIndex;
    std::vector<std::string> m_bundles;
    std::vector<std::string> m_names;
    std::vector<std::int64_t> m_appSessions;
    std::int64_t m_lastId = 0;
    std::string m_identity;
    std::string m_zone;
    DayWindow m_window;
};
