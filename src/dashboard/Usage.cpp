/*
 * Builds the reports from two shared members, the session source and the in-memory totals, under
 * one mutex. refresh() and fillTotals() take no lock themselves, so their callers lock first and
 * then call them in that order: the totals have to be topped up before they are read. The export
 * path uses neither member and so needs no lock.
 */
#include "dashboard/Usage.h"

#include "dashboard/LocalCalendar.h"

namespace {

// The same text form as the startTime column, since the query compares strings.
std::string textOf(TimePoint instant)
{
    return StoredTime::format(instant).toStdString();
}

} // namespace

Usage::Usage(std::string path) : m_path(path), m_source(std::move(path)) {}

void Usage::refresh(UsageReport& report)
{
    report.state = m_source.refresh();
    m_totals.topUp(m_source);
    // Read again because a query that fails during the top-up can change it.
    report.state = m_source.state();
    report.detail = m_source.detail();
}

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
    UsageReport report(range);
    std::lock_guard lock(m_mutex);
    refresh(report);
    fillTotals(report);
    if (withTimeline && range.kind() == DateRange::Kind::Day) {
        SessionSource::Filter filter;
        filter.beginText = textOf(range.begin());
        filter.endText = textOf(range.end());
        report.sessions = m_source.between(filter);
    }
    return report;
}

// fillTotals() first sets the figures of all applications. Only the per-day seconds are then
// replaced by this application's; total and hours stay those of everyone.
UsageReport Usage::application(const DateRange& range, const std::string& bundleID,
                               int sessionLimit)
{
    UsageReport report(range);
    std::lock_guard lock(m_mutex);
    refresh(report);
    fillTotals(report);
    const int app = m_totals.appIndex(bundleID);
    UsageReport::App subject{bundleID, bundleID, 0.0, 0};
    if (app >= 0) {
        subject.name = m_totals.appName(app);
        for (UsageReport::Day& day : report.days) {
            day.seconds = m_totals.appDayTotal(app, day.day);
            subject.seconds += day.seconds;
        }
        subject.sessions = m_totals.sessionCount(range.first(), range.last(), app);
    } else {
        for (UsageReport::Day& day : report.days)
            day.seconds = 0;
    }
    report.app = subject;
    // A positive count also proves that app is a valid index below.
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
        // With 120 sessions counted and a limit of 100, 100 rows come back and the list is marked
        // as cut.
        report.sessionsCut = subject.sessions > std::int64_t(report.sessions.size());
    }
    return report;
}

void Usage::forEachSession(const DateRange& range, const std::string* bundleID,
                           const std::function<void(const SessionRow&)>& visit) const
{
    SessionSource source(m_path);
    if (source.refresh() != SessionSource::State::Ready)
        return;
    for (const QDate& day : range.days()) {
        SessionSource::Filter filter;
        filter.beginText = textOf(LocalCalendar::midnight(day));
        filter.endText = textOf(LocalCalendar::midnight(day.addDays(1)));
        filter.bundleID = bundleID;
        // Bounds are half-open and meet at midnight, so no session is visited twice. If a read
        // error closes the connection, the remaining days visit nothing.
        source.forEachBetween(filter, visit);
    }
}
