#include "dashboard/data/TotalsSync.h"

#include "dashboard/data/LocalCalendar.h"

#include <algorithm>
#include <set>

namespace {

constexpr int batchRows = 20000;
// The tracker rewrites only the session it is in, its newest row; this many
// ids leave room for several writers and a late final update.
constexpr std::int64_t recentIds = 256;

} // namespace

TotalsSync::TotalsSync(DayTotals& totals) : m_totals(totals) {}

SessionSource::RawRow TotalsSync::Row::raw() const
{
    return {0, bundleID, appName, startTime, duration};
}

void TotalsSync::startAgain()
{
    m_totals.clear();
    m_recent.clear();
    m_floor = 0;
    m_below = 0;
    m_lastId = 0;
    m_removals = -1;
    ++m_rebuilds;
}

bool TotalsSync::topUp(SessionSource& source)
{
    const std::string zone = LocalCalendar::zoneKey();
    if (source.identity() != m_identity || zone != m_zone || source.size() < m_size) {
        startAgain();
        m_identity = source.identity();
        m_zone = zone;
    }
    m_size = source.size();
    if (source.openings() != m_openings) {
        m_openings = source.openings();
        m_version = -1; // a new connection: whatever happened before it is unknown
    }
    if (source.state() != SessionSource::State::Ready)
        return false;
    const auto version = source.dataVersion();
    if (!version)
        return false;
    if (*version != m_version && m_lastId > 0) {
        source.beginRead();
        const bool same = recheck(source);
        source.endRead();
        if (source.busy())
            return false;
        if (!same)
            startAgain();
    }
    m_version = *version;
    if (m_lastId == 0) {
        // Taken before the first row is read: a deletion while the history
        // is read moves it, and the next top-up counts again.
        const auto removals = source.removals();
        m_removals = removals ? *removals : -1;
    }
    return readNew(source);
}

bool TotalsSync::recheck(SessionSource& source)
{
    // Rows up to the floor only ever go away; while the file's count of
    // deletions stands still they are as they were counted.
    const auto removals = source.removals();
    if (source.busy())
        return true; // the caller sees the file busy and keeps the totals
    const auto newest = source.maxId();
    if (!newest || *newest < m_floor)
        return false;
    if (!removals || *removals != m_removals) {
        const auto all = source.rowCount();
        const auto above = source.rowCount(m_floor);
        if (!all || !above || *all - *above != m_below)
            return false;
        m_removals = removals ? *removals : -1;
    }
    std::set<std::int64_t> seen;
    const int read = source.forEachAfter(
        m_floor, int(std::max<std::int64_t>(m_lastId - m_floor, 0)) + 1,
        [&](const SessionSource::RawRow& now) {
            seen.insert(now.id);
            Row row{std::string(now.bundleID), std::string(now.appName), std::string(now.startTime),
                    now.duration};
            const auto it = m_recent.find(now.id);
            if (it != m_recent.end() && it->second == row)
                return;
            if (it != m_recent.end())
                m_totals.remove(it->second.raw());
            m_totals.add(now);
            m_recent[now.id] = std::move(row);
        },
        m_lastId);
    if (read < 0)
        return true; // busy: nothing was counted twice; the caller tries later
    for (auto it = m_recent.begin(); it != m_recent.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        m_totals.remove(it->second.raw());
        it = m_recent.erase(it);
    }
    return true;
}

bool TotalsSync::readNew(SessionSource& source)
{
    // Rows that are already old when first read are only counted, not kept.
    const auto newest = source.maxId();
    if (newest && *newest - recentIds > m_floor)
        advanceFloor(*newest - recentIds);
    for (;;) {
        const int read = source.forEachAfter(
            m_lastId, batchRows, [this](const SessionSource::RawRow& row) { count(row); });
        if (read < 0)
            return false;
        if (m_lastId - m_floor > 2 * recentIds)
            advanceFloor(m_lastId - recentIds);
        if (read < batchRows)
            return true;
    }
}

void TotalsSync::count(const SessionSource::RawRow& row)
{
    m_lastId = std::max(m_lastId, row.id);
    m_totals.add(row);
    if (row.id > m_floor)
        m_recent[row.id] = Row{std::string(row.bundleID), std::string(row.appName),
                               std::string(row.startTime), row.duration};
    else
        ++m_below;
}

void TotalsSync::advanceFloor(std::int64_t floor)
{
    const auto end = m_recent.upper_bound(floor);
    m_below += std::int64_t(std::distance(m_recent.begin(), end));
    m_recent.erase(m_recent.begin(), end);
    m_floor = floor;
}
