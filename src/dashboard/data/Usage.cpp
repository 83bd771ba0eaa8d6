/*
 * Answers usage questions from the data file along two paths. A single day is read straight from
 * its session rows on a pooled source and falls back on a kept earlier answer when a writer holds
 * the file. Longer ranges and the application report hold m_mutex while they top up the shared
 * totals and copy figures out of them into a UsageReport. The pool and the kept days have mutexes
 * of their own, and no method here takes one mutex while holding another.
 */
#include "dashboard/data/Usage.h"

#include "dashboard/data/DaySummary.h"
#include "dashboard/data/LocalCalendar.h"

#include <algorithm>

namespace {

// How far before a day a session that runs into it is looked for.
constexpr auto carriedFrom = std::chrono::hours(48);

std::string textOf(TimePoint instant)
{
    return StoredTime::format(instant).toStdString();
}

} // namespace

// m_path is declared before m_source, so the copy is taken before the string is moved away.
Usage::Usage(std::string path) : m_path(path), m_source(std::move(path)) {}

Usage::~Usage()
{
    // The thread works on this object's members, so it must end before they are destroyed;
    // destroying a joinable std::thread would also end the program.
    if (m_builder.joinable())
        m_builder.join();
}

void Usage::buildInBackground()
{
    // A finished thread stays joinable until it is joined, so later calls do nothing and the count
    // is started once.
    if (m_builder.joinable())
        return;
    m_builder = std::thread([this] {
        // refresh() needs a report to write to but does not look at its range, so the date is
        // arbitrary.
        UsageReport ignored(DateRange(DateRange::Kind::Day, QDate(2000, 1, 1)));
        // Held for the whole count: a longer range asked for meanwhile waits here, a single day
        // does not.
        std::lock_guard lock(m_mutex);
        refresh(ignored);
    });
}

std::unique_ptr<SessionSource> Usage::takeSource()
{
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_pool.empty()) {
            auto source = std::move(m_pool.back());
            m_pool.pop_back();
            return source;
        }
    }
    // Made outside the lock. The pool thus grows to the number of sources ever in use at once, and
    // each belongs to one caller until giveBack().
    return std::make_unique<SessionSource>(m_path);
}

void Usage::giveBack(std::unique_ptr<SessionSource> source)
{
    std::lock_guard lock(m_poolMutex);
    m_pool.push_back(std::move(source));
}

UsageReport Usage::day(const DateRange& range, bool withTimeline)
{
    UsageReport report(range);
    auto source = takeSource();
    std::vector<SessionRow> rows, carried;
    if (source->refresh() == SessionSource::State::Ready) {
        SessionSource::Filter filter;
        filter.beginText = textOf(range.begin());
        filter.endText = textOf(range.end());
        // Both queries below run inside one read, so they see the same state of the file.
        source->beginRead();
        rows = source->between(filter);
        // Sessions that ran past midnight into this day; the tracker ends its
        // sessions at midnight, so only older rows do, and none by days.
        filter.endText = filter.beginText;
        // For a day that begins on the 10th at 00:00 this looks at starts from the 8th at 00:00. A
        // session from 23:50 to 00:10 is carried, one from 22:00 to 23:00 is not.
        filter.beginText = textOf(range.begin() - carriedFrom);
        filter.endAfterText = textOf(range.begin());
        carried = source->between(filter);
        source->endRead();
    }
    // Copied before the source goes back, since another thread may take it and change its state at
    // once.
    report.state = source->state();
    report.detail = source->detail();
    report.busy = source->busy();
    giveBack(std::move(source));
    if (!report.busy)
        DaySummary::fill(report, std::move(rows), std::move(carried));
    // Comes before the timeline is cut off, so the kept copy can still answer a later request that
    // wants the sessions.
    keepOrRecall(report);
    if (!withTimeline) {
        report.sessions.clear();
        report.carried.clear();
    }
    return report;
}

void Usage::keepOrRecall(UsageReport& report)
{
    constexpr std::size_t keptDays = 8;
    std::lock_guard lock(m_daysMutex);
    // The first date is enough as a key because only single days reach this list.
    const auto same = std::find_if(m_goodDays.begin(), m_goodDays.end(), [&](const auto& kept) {
        return kept.range.first() == report.range.first();
    });
    if (!report.busy) {
        // A day asked again as it was (the usual case) is not copied again:
        // a copy is every session's texts.
        if (same != m_goodDays.end() && same->total == report.total &&
            same->sessions == report.sessions && same->carried == report.carried) {
            // Relinks the list node at the front without copying it, which keeps the list in order
            // of the latest good read. When a ninth day comes in, the one at the back is dropped.
            m_goodDays.splice(m_goodDays.begin(), m_goodDays, same);
            return;
        }
        if (same != m_goodDays.end())
            m_goodDays.erase(same);
        m_goodDays.push_front(report);
        if (m_goodDays.size() > keptDays)
            m_goodDays.pop_back();
    } else if (same != m_goodDays.end()) {
        // The flags are set on the copy, so the kept report stays a good one. With no kept day the
        // report stays busy but not stale, which means there is nothing to show.
        report = *same;
        report.busy = report.stale = true;
    }
}

// The caller must hold m_mutex, as m_source and the totals behind m_sync are shared.
void Usage::refresh(UsageReport& report)
{
    report.state = m_source.refresh();
    m_sync.topUp(m_source);
    // Read again because the top-up uses the same source and may have changed its state.
    report.state = m_source.state();
    report.detail = m_source.detail();
    // The totals stay as they were last right; they are shown as such, if
    // anything was ever counted.
    report.busy = m_source.busy();
    report.stale = report.busy && m_sync.lastId() > 0;
}

// Needs m_mutex held and a fresh report: it appends and adds up, so a second call on the same
// report would double the figures.
void Usage::fillTotals(UsageReport& report) const
{
    const DateRange& range = report.range;
    for (const DayTotals::AppTotal& t : m_totals.appTotals(range.first(), range.last())) {
        report.apps.push_back(
            {m_totals.bundleID(t.app), m_totals.appName(t.app), t.seconds, t.sessions});
        report.total += t.seconds;
        report.sessionCount += t.sessions;
    }
    for (const QDate& day : range.days())
        report.days.push_back({day, m_totals.dayTotal(day)});
    report.hours = m_totals.hours(range.first(), range.last());
}

UsageReport Usage::summary(const DateRange& range, bool withTimeline)
{
    if (range.kind() == DateRange::Kind::Day)
        return day(range, withTimeline);
    UsageReport report(range);
    std::lock_guard lock(m_mutex);
    refresh(report);
    fillTotals(report);
    return report;
}

UsageReport Usage::application(const DateRange& range, const std::string& bundleID,
                               int sessionLimit)
{
    UsageReport report(range);
    std::lock_guard lock(m_mutex);
    refresh(report);
    // The totals and the session list come from one state of the file: the
    // few rows stored since the top-up above are read inside the same read
    // as the list.
    m_source.beginRead();
    m_sync.topUp(m_source);
    fillTotals(report);
    const int app = m_totals.appIndex(bundleID);
    // The bundle ID stands in for the name when the totals do not know the application.
    UsageReport::App subject{bundleID, bundleID, 0.0, 0};
    if (app >= 0) {
        subject.name = m_totals.appName(app);
        // Replaces the figures of all applications that fillTotals() put in the days, while
        // report.total and sessionCount keep covering all of them. Days of 3600 and 1800 seconds
        // give the subject 5400.
        for (UsageReport::Day& day : report.days) {
            day.seconds = m_totals.appDayTotal(app, day.day);
            subject.seconds += day.seconds;
        }
        subject.sessions = m_totals.sessionCount(range.first(), range.last(), app);
    } else {
        // Without this an unknown application would show everyone's time as its own.
        for (UsageReport::Day& day : report.days)
            day.seconds = 0;
    }
    report.app = subject;
    if (subject.sessions > 0) {
        SessionSource::Filter filter;
        filter.beginText = textOf(range.begin());
        filter.endText = textOf(range.end());
        filter.bundleID = &bundleID;
        filter.newestFirst = true;
        filter.limit = sessionLimit;
        // Walk whichever index holds fewer rows: the application's whole
        // history, or every application's sessions in the range.
        filter.searchByApplication =
            m_totals.allSessionsOf(app) < m_totals.sessionCount(range.first(), range.last());
        report.sessions = m_source.between(filter);
        // With 120 sessions counted and a limit of 50, 50 rows come back and the list is marked as
        // cut.
        report.sessionsCut = subject.sessions > std::int64_t(report.sessions.size());
        if (m_source.busy())
            report.busy = report.stale = true;
    }
    m_source.endRead();
    return report;
}

bool Usage::readable()
{
    auto source = takeSource();
    // maxId() is called to make the source really read, and busy() then tells how that read went.
    // An empty or missing file still counts as readable; only a writer's hold gives false.
    const bool busy =
        source->refresh() == SessionSource::State::Ready && !source->maxId() && source->busy();
    giveBack(std::move(source));
    return !busy;
}

bool Usage::forEachSession(const DateRange& range, const std::string* bundleID,
                           const std::function<void(const SessionRow&)>& visit)
{
    auto source = takeSource();
    bool whole = true;
    if (source->refresh() == SessionSource::State::Ready) {
        for (const QDate& day : range.days()) {
            SessionSource::Filter filter;
            filter.beginText = textOf(LocalCalendar::midnight(day));
            // The end is the next day's midnight, not 24 hours later, because a day on which the
            // clocks change is shorter or longer.
            filter.endText = textOf(LocalCalendar::midnight(day.addDays(1)));
            filter.bundleID = bundleID;
            const std::vector<SessionRow> rows = source->between(filter);
            if (source->busy()) {
                // Days already visited are not taken back; the result tells the caller that the
                // output is incomplete.
                whole = false;
                break;
            }
            for (const SessionRow& row : rows)
                visit(row);
        }
    }
    giveBack(std::move(source));
    return whole;
}
