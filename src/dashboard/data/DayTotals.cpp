#include "dashboard/data/DayTotals.h"

#include "dashboard/data/LocalCalendar.h"

#include <algorithm>
#include <cmath>
#include <ctime>

using namespace std::chrono;

namespace {

// A row claiming more than this is placed in the hours only this far: the
// totals still count it whole, but no run of empty days is made for it.
constexpr int longestPlacedDays = 400;

double secondsBetween(TimePoint from, TimePoint to)
{
    return duration<double>(to - from).count();
}

} // namespace

void DayTotals::clear()
{
    m_days.clear();
    m_appIndex.clear();
    m_bundles.clear();
    m_names.clear();
    m_appSessions.clear();
    m_startWindow = DayWindow();
    m_hourWindow = DayWindow();
}

void DayTotals::apply(const SessionSource::RawRow& row, int sign)
{
    const std::string_view text = row.startTime;
    if (text.size() != 23)
        return; // not stored time text: counted nowhere, as in the tray
    char16_t wide[23];
    std::copy(text.begin(), text.end(), wide);
    const auto start = StoredTime::parse(QStringView(wide, 23));
    if (!start)
        return;
    Day& day = dayOf(*start, m_startWindow);
    const int app = internApp(row.bundleID, sign > 0 ? row.appName : std::string_view());
    const std::size_t i = std::size_t(app);
    if (day.seconds.size() <= i) {
        day.seconds.resize(m_bundles.size(), 0.0);
        day.sessions.resize(m_bundles.size(), 0);
    }
    day.sessions[i] += sign;
    // A sum that went back to no sessions is exactly nothing, not the
    // rounding left from adding and taking away.
    day.seconds[i] = day.sessions[i] == 0 ? 0.0 : day.seconds[i] + sign * row.duration;
    m_appSessions[i] += sign;
    placeHours(*start, row.duration, sign);
}

DayTotals::Day& DayTotals::dayOf(TimePoint instant, DayWindow& window)
{
    if (window.holds(instant))
        return *window.day;
    const QDate date = LocalCalendar::dateOf(instant);
    window.begin = LocalCalendar::midnight(date);
    window.end = LocalCalendar::midnight(date.addDays(1));
    window.day = &m_days[date.toJulianDay()];
    window.regular =
        window.end - window.begin == std::chrono::hours(24) &&
        LocalCalendar::utcOffset(window.begin) == LocalCalendar::utcOffset(window.end - seconds(1));
    return *window.day;
}

int DayTotals::internApp(std::string_view bundleID, std::string_view name)
{
    const auto it = m_appIndex.find(bundleID);
    if (it == m_appIndex.end()) {
        const int app = int(m_bundles.size());
        m_appIndex.emplace(std::string(bundleID), app);
        m_bundles.emplace_back(bundleID);
        m_names.emplace_back(name);
        m_appSessions.push_back(0);
        return app;
    }
    std::string& known = m_names[std::size_t(it->second)];
    if (!name.empty() && known != name)
        known.assign(name); // the newest name wins
    return it->second;
}

void DayTotals::placeHours(TimePoint start, double seconds, double sign)
{
    TimePoint at = start;
    double left = seconds;
    for (int days = 0; left > 0 && days < longestPlacedDays; ++days) {
        // The first piece lies on the day apply() just placed the row on;
        // the rest on the days after, which have a window of their own.
        // Sharing one window would move it to the next day and back for
        // every row that runs past midnight, and working out a day's bounds
        // asks the time zone several times.
        DayWindow& window = m_startWindow.holds(at) ? m_startWindow : m_hourWindow;
        Day& day = dayOf(at, window);
        double intoDay = secondsBetween(window.begin, at);
        if (!window.regular) {
            // On the day the clocks change, wall-clock hours are not counted
            // from midnight: ask the calendar.
            const std::time_t t = system_clock::to_time_t(floor<std::chrono::seconds>(at));
            std::tm local{};
            localtime_r(&t, &local);
            intoDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
        }
        const double piece = std::min(left, secondsBetween(at, window.end));
        spread(day.hours, intoDay, sign * piece);
        left -= piece;
        at = window.end;
    }
}

void DayTotals::spread(Hours& hours, double intoDay, double seconds)
{
    int hour = std::clamp(int(intoDay / 3600.0), 0, 23);
    double room = std::max(3600.0 - (intoDay - hour * 3600.0), 0.0);
    const double sign = seconds < 0 ? -1.0 : 1.0;
    double left = std::abs(seconds);
    while (left > 0) {
        const double part = hour == 23 ? left : std::min(left, room);
        hours[std::size_t(hour)] += sign * part;
        left -= part;
        hour = std::min(hour + 1, 23);
        room = 3600.0;
    }
}

std::vector<DayTotals::AppTotal> DayTotals::appTotals(QDate first, QDate last) const
{
    std::vector<AppTotal> totals(m_bundles.size());
    for (std::size_t i = 0; i < totals.size(); ++i)
        totals[i] = {int(i), 0.0, 0};
    for (auto it = m_days.lower_bound(first.toJulianDay());
         it != m_days.end() && it->first <= last.toJulianDay(); ++it) {
        for (std::size_t i = 0; i < it->second.seconds.size(); ++i) {
            totals[i].seconds += it->second.seconds[i];
            totals[i].sessions += it->second.sessions[i];
        }
    }
    std::erase_if(totals, [](const AppTotal& t) { return t.sessions == 0; });
    std::stable_sort(totals.begin(), totals.end(),
                     [](const AppTotal& a, const AppTotal& b) { return a.seconds > b.seconds; });
    return totals;
}

double DayTotals::dayTotal(QDate day) const
{
    const auto it = m_days.find(day.toJulianDay());
    if (it == m_days.end())
        return 0.0;
    double total = 0.0;
    for (double seconds : it->second.seconds)
        total += seconds;
    return total;
}

double DayTotals::appDayTotal(int app, QDate day) const
{
    const auto it = m_days.find(day.toJulianDay());
    if (it == m_days.end() || std::size_t(app) >= it->second.seconds.size())
        return 0.0;
    return it->second.seconds[std::size_t(app)];
}

DayTotals::Hours DayTotals::hours(QDate first, QDate last) const
{
    Hours sum{};
    for (auto it = m_days.lower_bound(first.toJulianDay());
         it != m_days.end() && it->first <= last.toJulianDay(); ++it) {
        for (std::size_t h = 0; h < sum.size(); ++h)
            sum[h] += it->second.hours[h];
    }
    // Rows taken out again leave rounding behind, never real time.
    for (double& h : sum)
        h = h < 1e-6 ? 0.0 : h;
    return sum;
}

std::int64_t DayTotals::sessionCount(QDate first, QDate last, int app) const
{
    std::int64_t count = 0;
    for (auto it = m_days.lower_bound(first.toJulianDay());
         it != m_days.end() && it->first <= last.toJulianDay(); ++it) {
        const auto& sessions = it->second.sessions;
        if (app < 0) {
            for (std::int64_t n : sessions)
                count += n;
        } else if (std::size_t(app) < sessions.size()) {
            count += sessions[std::size_t(app)];
        }
    }
    return count;
}

std::int64_t DayTotals::allSessionsOf(int app) const
{
    return app >= 0 && std::size_t(app) < m_appSessions.size() ? m_appSessions[std::size_t(app)]
                                                               : 0;
}

int DayTotals::appIndex(const std::string& bundleID) const
{
    const auto it = m_appIndex.find(bundleID);
    return it == m_appIndex.end() ? -1 : it->second;
}
