/*
 * Keeps running totals of sessions in memory, by local day, application and hour, so that reports
 * add up days instead of reading rows again. topUp feeds rows after the last id seen to add, which
 * files each usable one under the day it started. Applications are numbered as they first appear,
 * and that number indexes the names, the session counts and the vectors of each day. The queries
 * see only what topUp has read so far.
 */
#include "dashboard/DayTotals.h"

#include "dashboard/LocalCalendar.h"

#include <algorithm>
#include <cmath>
#include <ctime>

using namespace std::chrono;

namespace {

constexpr int batchRows = 20000;

} // namespace

// Returns true once a batch comes back short, meaning the source is read to its end. After a
// failed read the rows already added stay counted, and the next call goes on from m_lastId.
bool DayTotals::topUp(SessionSource& source)
{
    const std::string zone = LocalCalendar::zoneKey();
    // Another time zone moves the midnights, so every day has to be summed again. This comes
    // before the state check, so old totals are dropped even if the new source is not ready.
    if (source.identity() != m_identity || zone != m_zone) {
        clear();
        m_identity = source.identity();
        m_zone = zone;
    }
    if (source.state() != SessionSource::State::Ready)
        return false;
    for (;;) {
        const int read =
            source.forEachAfter(m_lastId, batchRows, [this](const auto& row) { add(row); });
        if (read < 0)
            return false;
        if (read < batchRows)
            return true;
    }
}

// m_day points into m_days, so it is reset with it; the empty window makes the next row call
// place.
void DayTotals::clear()
{
    m_days.clear();
    m_appIndex.clear();
    m_bundles.clear();
    m_names.clear();
    m_appSessions.clear();
    m_lastId = 0;
    m_window = DayWindow();
    m_day = nullptr;
}

void DayTotals::add(const SessionSource::RawRow& row)
{
    // Moved on before the checks below, so a row that cannot be used is not read again.
    m_lastId = std::max(m_lastId, row.id);
    const std::string_view text = row.startTime;
    if (text.size() != 23)
        return; // not stored time text: counted nowhere, as in the tray
    char16_t wide[23];
    std::copy(text.begin(), text.end(), wide);
    const auto start = StoredTime::parse(QStringView(wide, 23));
    if (!start)
        return;
    // Rows of the same day as the last one skip the calendar. The comparison relies on stored
    // times sorting as text; the end is exclusive, so a session starting at midnight opens the new
    // day.
    if (m_window.beginText.empty() || text < m_window.beginText || text >= m_window.endText)
        place(*start);

    const int app = internApp(row.bundleID, row.appName);
    Day& day = *m_day;
    // A day's vectors grow only when a row needs it, so they may be shorter than m_bundles and
    // readers must check their size.
    if (day.seconds.size() <= std::size_t(app)) {
        day.seconds.resize(m_bundles.size(), 0.0);
        day.sessions.resize(m_bundles.size(), 0);
    }
    // The whole duration counts for the day of the start, even when the session runs past
    // midnight.
    day.seconds[std::size_t(app)] += row.duration;
    day.sessions[std::size_t(app)] += 1;
    m_appSessions[std::size_t(app)] += 1;
    spreadOverHours(day.hours, *start, row.duration);
}

void DayTotals::place(TimePoint start)
{
    const QDate date = LocalCalendar::dateOf(start);
    m_window.begin = LocalCalendar::midnight(date);
    const TimePoint end = LocalCalendar::midnight(date.addDays(1));
    m_window.beginText = StoredTime::format(m_window.begin).toStdString();
    m_window.endText = StoredTime::format(end).toStdString();
    m_window.julianDay = date.toJulianDay();
    m_day = &m_days[m_window.julianDay];
    m_window.regular =
        end - m_window.begin == std::chrono::hours(24) &&
        LocalCalendar::utcOffset(m_window.begin) == LocalCalendar::utcOffset(end - seconds(1));
}

// m_bundles, m_names and m_appSessions grow together, so one index fits all three and holds until
// clear.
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
    if (known != name)
        known.assign(name); // the newest name wins
    return it->second;
}

void DayTotals::spreadOverHours(Hours& hours, TimePoint start, double seconds) const
{
    double intoDay = duration<double>(start - m_window.begin).count();
    if (!m_window.regular) {
        // On the day the clocks change, wall-clock hours are not counted
        // from midnight: ask the calendar.
        const std::time_t t = system_clock::to_time_t(floor<std::chrono::seconds>(start));
        // If clocks jump from 2:00 to 3:00, a start at 3:30 is only 2.5 hours after midnight; the
        // local time puts it in hour 3.
        std::tm local{};
        localtime_r(&t, &local);
        intoDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    }
    spread(hours, intoDay, seconds);
}

// A start at 9:45 with 5400 seconds has 900 seconds of room in hour 9, so hours 9, 10 and 11 get
// 900, 3600 and 900. Past hour 23 it wraps to hour 0 of the same array.
void DayTotals::spread(Hours& hours, double intoDay, double seconds)
{
    int hour = std::clamp(int(intoDay / 3600.0), 0, 23);
    double room = 3600.0 - (intoDay - hour * 3600.0);
    // Whole days add to every hour alike; only the rest is walked.
    const double wholeDays = seconds > 86400.0 ? std::floor(seconds / 86400.0) : 0.0;
    for (double& h : hours)
        h += wholeDays * 3600.0;
    seconds -= wholeDays * 86400.0;
    while (seconds > 0) {
        const double part = std::min(seconds, std::max(room, 0.0));
        hours[std::size_t(hour)] += part;
        seconds -= part;
        hour = (hour + 1) % 24;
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
    // Tests sessions, not seconds, so an application with only zero-length sessions stays listed.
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

// A negative index turns into a huge unsigned one and gives 0, as does an application the day's
// vectors do not reach.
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
    return sum;
}

// Both dates are included. A negative app counts all applications, so a -1 from appIndex must be
// handled before calling this.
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
