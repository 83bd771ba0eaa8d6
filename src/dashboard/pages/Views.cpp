/*
 * Builds the body of the dashboard's summary page and hands it to PageFrame for the surroundings.
 * summary() writes the total and a notice about the data, then, if there is time to show, the
 * applications, the bars per day or month, for a single day the timeline and session list, and
 * last the hours of the day. The sections append to one shared HtmlWriter in page order, and each
 * closes what it opened, except that openSection() leaves its section to the caller. Where a chart
 * has its numbers as a table, both get the same bars, so they cannot disagree.
 */
#include "dashboard/pages/Views.h"

#include "dashboard/data/DayClock.h"
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/StoredText.h"
#include "dashboard/pages/Charts.h"
#include "dashboard/pages/Html.h"
#include "dashboard/pages/HtmlWriter.h"
#include "dashboard/pages/PageFrame.h"
#include "dashboard/pages/Timeline.h"

#include <chrono>
#include <cstdio>

namespace {

// <section> with its <h2>, closed by the caller.
void openSection(HtmlWriter& html, const std::string& id, const std::string& heading)
{
    // The id stands on the heading and names the section through aria-labelledby, so it has to be
    // unique on the page.
    html.open("section", {{"aria-labelledby", id}}).element("h2", {{"id", id}}, heading);
}

std::string percent(double part, double whole)
{
    char text[16];
    // A whole of zero gives "0.0%" and avoids the division; 900 of 3600 seconds gives "25.0%".
    std::snprintf(text, sizeof text, "%.1f%%", whole > 0 ? 100.0 * part / whole : 0.0);
    return text;
}

// The state of the file when it cannot show anything, or nothing at all.
void notice(HtmlWriter& html, const Labels& labels, const UsageReport& report)
{
    // Comes before the state and returns, so old figures are announced as such and no second
    // notice follows. summary() still draws the sections when the report holds sessions.
    if (report.stale) {
        html.element("p", {{"class", "notice"}, {"role", "status"}, {"id", "stale"}},
                     labels[Labels::Busy]);
        return;
    }
    switch (report.state) {
    case SessionSource::State::Missing:
        html.element("p", {{"class", "notice"}, {"role", "status"}}, labels[Labels::NoData]);
        return;
    case SessionSource::State::NotDatabase:
        html.element("p", {{"class", "notice error"}, {"role", "alert"}},
                     labels[Labels::NotDatabase]);
        // The detail is written through element(), which escapes it, so it may contain any
        // characters.
        html.element("p", {{"class", "detail"}}, report.detail);
        return;
    case SessionSource::State::Unreadable:
        html.element("p", {{"class", "notice error"}, {"role", "alert"}},
                     labels[Labels::Unreadable]);
        html.element("p", {{"class", "detail"}}, report.detail);
        return;
    case SessionSource::State::Ready:
        // Only a file that could be read goes on to the check for an empty range; the other states
        // have returned with a message of their own.
        break;
    }
    if (report.sessionCount == 0)
        html.element("p", {{"class", "notice"}, {"role", "status"}}, labels[Labels::NoDataInRange]);
}

void periodSection(HtmlWriter& html, const Labels& labels, const UsageReport& report)
{
    // A day has no smaller periods to compare here; summary() gives it the timeline and the
    // session list.
    if (report.range.kind() == DateRange::Kind::Day)
        return;
    const bool byMonth = report.range.kind() == DateRange::Kind::Year;
    const std::string heading = labels[byMonth ? Labels::PerMonth : Labels::PerDay];
    const auto bars = Views::periodBars(labels, report);
    openSection(html, "per-period", heading);
    Charts::columns(html, "per-period-chart", heading, bars);
    Charts::table(html, labels[Labels::NumbersAsTable], labels[Labels::Date], labels[Labels::Time],
                  bars);
    html.close();
}

void hourSection(HtmlWriter& html, const Labels& labels, const UsageReport& report)
{
    std::vector<Charts::Bar> bars;
    for (std::size_t h = 0; h < report.hours.size(); ++h) {
        char label[8];
        // Two digits give the labels one width, "00" to "09" and then "10". The label is the index
        // into hours, so an hour without use still gets its bar.
        std::snprintf(label, sizeof label, "%02zu", h);
        bars.push_back({label, report.hours[h], Html::duration(report.hours[h]), {}, {}});
    }
    const std::string heading = labels[Labels::HourOfDay];
    openSection(html, "hours", heading);
    Charts::columns(html, "hours-chart", heading, bars);
    Charts::table(html, labels[Labels::NumbersAsTable], labels[Labels::Hour], labels[Labels::Time],
                  bars);
    html.close();
}

void appsSection(HtmlWriter& html, const Labels& labels, const UsageReport& report)
{
    std::vector<Charts::Bar> bars;
    // The bars and the table rows below both follow the order of report.apps, so the chart and the
    // table list the applications alike.
    for (const UsageReport::App& app : report.apps)
        bars.push_back({app.name, app.seconds, Html::duration(app.seconds), {}, {}});
    const std::string heading = labels[Labels::Applications];
    openSection(html, "apps", heading);
    Charts::horizontalBars(html, "apps-chart", heading, bars);
    html.open("table", {{"class", "apps"}}).open("thead").open("tr");
    for (auto key : {Labels::Application, Labels::Time, Labels::Sessions, Labels::Share})
        html.element("th", {{"scope", "col"}}, labels[key]);
    html.close().close().open("tbody");
    for (const UsageReport::App& app : report.apps) {
        // The link carries the query of the current range, so the application's page opens on the
        // same period.
        html.open("tr")
            .open("th", {{"scope", "row"}})
            .element("a", {{"href", Html::appLink(app.bundleID, report.range.query())}}, app.name)
            .close()
            .element("td", {}, Html::duration(app.seconds))
            .element("td", {}, std::to_string(app.sessions))
            .element("td", {}, percent(app.seconds, report.total))
            .close();
    }
    // Ends the tbody, the table and the section.
    html.close().close().close();
}

// Every session the timeline draws, as a table: the timeline's blocks are
// for the eye, this is what a keyboard, a screen reader and a phone read.
// Sessions carried over from the day before come first, with their date.
void sessionList(HtmlWriter& html, const Labels& labels, const UsageReport& report)
{
    openSection(html, "day-sessions", labels[Labels::DaySessions]);
    // The tabindex lets the keyboard reach this box and scroll it; role and label tell a screen
    // reader what it has entered.
    html.open("div", {{"class", "scroll"},
                      {"role", "region"},
                      {"tabindex", "0"},
                      {"aria-labelledby", "day-sessions"}})
        .open("table", {{"class", "sessions day-sessions"}})
        .open("thead")
        .open("tr");
    for (auto key : {Labels::Start, Labels::End, Labels::Application, Labels::Duration})
        html.element("th", {{"scope", "col"}}, labels[key]);
    html.close().close().open("tbody");
    const DayClock clock(report.range.begin(), report.range.end());
    const auto row = [&](const SessionRow& s, bool carried) {
        const TimePoint start = StoredText::instant(s.startTime);
        // The duration is a fractional number of seconds, and the cast brings it to the clock's
        // own tick. Timeline::render() reckons the end in the same way, so the list and the blocks
        // agree.
        const TimePoint stop =
            start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(s.duration));
        std::string startText = clock.text(start);
        // A carried session began before this day, so its time alone would read as a time of the
        // day shown. The start then has the local date in front, as in "2026-12-06 " before the
        // time.
        if (carried)
            startText =
                LocalCalendar::dateOf(start).toString(Qt::ISODate).toStdString() + " " + startText;
        html.open("tr")
            .element("td", {}, startText)
            .element("td", {}, clock.text(stop))
            .element("td", {{"class", "name"}}, s.appName)
            .element("td", {{"data-seconds", Html::secondsText(s.duration)}},
                     Html::duration(s.duration))
            .close();
    };
    for (const SessionRow& s : report.carried)
        row(s, true);
    for (const SessionRow& s : report.sessions)
        row(s, false);
    // Ends the tbody, the table, the scrolling box and the section.
    html.close().close().close().close();
}

} // namespace

void Views::totalLine(HtmlWriter& html, const Labels& labels, double seconds, long long sessions)
{
    html.open("p", {{"class", "total"}})
        .text(labels[Labels::Total])
        .text(" ")
        .element("strong", {{"id", "total"}, {"data-seconds", Html::secondsText(seconds)}},
                 Html::duration(seconds))
        .text(" ")
        .element("span", {{"class", "count"}}, labels.sessionCount(sessions))
        .close();
}

std::string Views::summary(const Labels& labels, const UsageReport& report, QDate today)
{
    // A day's page is mostly its sessions, twice (timeline and list): one
    // buffer of about the right size, so it is not copied as it grows.
    std::string body;
    // With 200 sessions this reserves 16384 + 84000 = 100384 bytes. It is an estimate and no
    // limit: the string still grows if the page needs more.
    body.reserve(16384 + (report.sessions.size() + report.carried.size()) * 420);
    HtmlWriter html(body);
    totalLine(html, labels, report.total, report.sessionCount);
    // Written even when no section follows, so a page without figures still says why.
    notice(html, labels, report);
    // A day may hold only time carried over from a session started before it.
    if (report.sessionCount > 0 || !report.carried.empty()) {
        appsSection(html, labels, report);
        // Called for every kind, as it returns at once for a day.
        periodSection(html, labels, report);
        if (report.range.kind() == DateRange::Kind::Day) {
            // Timeline::render() writes only the chart, so the section and its heading are opened
            // and closed here.
            openSection(html, "timeline", labels[Labels::Timeline]);
            Timeline::render(labels, report, html);
            html.close();
            sessionList(html, labels, report);
        }
        hourSection(html, labels, report);
    }
    // The writer still refers to body, so nothing may be written through it once body is moved.
    // The heading of the range serves as the document title and the h1 alike.
    return PageFrame::render(labels, report.range, today,
                             {labels.heading(report.range), "/dashboard", {}, std::move(body)});
}

std::vector<Charts::Bar> Views::periodBars(const Labels& labels, const UsageReport& report)
{
    std::vector<Charts::Bar> bars;
    const bool byMonth = report.range.kind() == DateRange::Kind::Year;
    const bool month = report.range.kind() == DateRange::Kind::Month;
    // Each day either opens a bar or adds to the last one, so the days must come in date order. In
    // a year 1 January opens a bar, 2 to 31 January add to it and 1 February opens the next.
    for (const UsageReport::Day& day : report.days) {
        // The check for an empty list opens a bar even if the first day is not the first of a
        // month, so back() below has an element.
        if (byMonth && (bars.empty() || day.day.day() == 1))
            bars.push_back({labels.monthName(day.day.month()), 0, {}, {}, {}});
        else if (!byMonth)
            bars.push_back({labels.shortDay(day.day),
                            0,
                            {},
                            {},
                            month ? labels.dayOfMonth(day.day) : std::string()});
        // Adding to the last bar serves both cases: in a week or month the bar was opened for this
        // very day, in a year it gathers the whole month.
        bars.back().value += day.seconds;
    }
    // The texts are made only now, because a month's sum is complete only after its last day.
    for (Charts::Bar& bar : bars)
        bar.valueText = Html::duration(bar.value);
    return bars;
}
