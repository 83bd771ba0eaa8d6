/*
 * Builds the page of one application: a link back to all applications, a total line, and then
 * either a notice that the range is empty or a chart, its numbers as a table and the list of
 * sessions. All of it is written through one HtmlWriter into body, so every open needs its close
 * before PageFrame::render receives the text. report.app must hold a value before the call.
 */
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/StoredText.h"
#include "dashboard/pages/Charts.h"
#include "dashboard/pages/Html.h"
#include "dashboard/pages/HtmlWriter.h"
#include "dashboard/pages/PageFrame.h"
#include "dashboard/pages/Views.h"

#include <chrono>

using namespace std::chrono;

namespace {

void sessionTable(HtmlWriter& html, const Labels& labels, const UsageReport& report)
{
    html.open("table", {{"class", "sessions"}}).open("thead").open("tr");
    for (auto key : {Labels::Date, Labels::Start, Labels::End, Labels::Duration})
        html.element("th", {{"scope", "col"}}, labels[key]);
    // The two closes end the heading row and thead, so that tbody becomes a child of the table.
    html.close().close().open("tbody");
    for (const SessionRow& s : report.sessions) {
        const TimePoint start = StoredText::instant(s.startTime);
        // The end is worked out as start plus duration, and the cast drops any part finer than the
        // system clock's tick.
        const TimePoint stop =
            start + duration_cast<system_clock::duration>(duration<double>(s.duration));
        html.open("tr")
            .element("td", {}, LocalCalendar::dateOf(start).toString(Qt::ISODate).toStdString())
            .element("td", {}, LocalCalendar::clockText(start))
            .element("td", {}, LocalCalendar::clockText(stop))
            .element("td", {}, Html::duration(s.duration))
            .close();
    }
    html.close().close();
}

} // namespace

std::string Views::application(const Labels& labels, const UsageReport& report, QDate today)
{
    const UsageReport::App& app = *report.app;
    // An application without a name is headed by a dash; its id still shows in the crumbs.
    const std::string name = app.name.empty() ? std::string("—") : app.name;
    std::string body;
    HtmlWriter html(body);
    html.open("p", {{"class", "crumbs"}})
        .element("a", {{"href", "/dashboard?" + report.range.query()}},
                 labels[Labels::AllApplications])
        .text(" › ")
        .element("span", {{"class", "app-id"}}, app.bundleID)
        .close();
    Views::totalLine(html, labels, app.seconds, app.sessions);
    if (report.stale)
        html.element("p", {{"class", "notice"}, {"role", "status"}, {"id", "stale"}},
                     labels[Labels::Busy]);
    if (app.sessions == 0) {
        html.element("p", {{"class", "notice"}, {"role", "status"}}, labels[Labels::NoDataInRange]);
    } else {
        // This flag picks only the heading's words. The bars come from Views::periodBars, which
        // has to divide the range the same way for the heading to be true.
        const bool byMonth = report.range.kind() == DateRange::Kind::Year;
        const std::vector<Charts::Bar> bars = Views::periodBars(labels, report);
        const std::string heading =
            name + " — " + labels[byMonth ? Labels::PerMonth : Labels::PerDay];
        html.open("section", {{"aria-labelledby", "per-period"}})
            .element("h2", {{"id", "per-period"}}, heading);
        Charts::columns(html, "per-period-chart", heading, bars);
        Charts::table(html, labels[Labels::NumbersAsTable], labels[Labels::Date],
                      labels[Labels::Time], bars);
        html.close();
        // When the list was cut, the heading gives the rows shown and the full count, for example
        // "(200 / 1350)".
        std::string shown = labels[Labels::NewestSessions];
        if (report.sessionsCut)
            shown += " (" + std::to_string(report.sessions.size()) + " / " +
                     std::to_string(app.sessions) + ")";
        html.open("section", {{"aria-labelledby", "app-sessions"}})
            .element("h2", {{"id", "app-sessions"}}, shown);
        sessionTable(html, labels, report);
        html.close();
    }
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb". The query value below
    // needs the same, or an "&" in an id would end it early.
    const std::string path = "/dashboard/app/" + Html::percentEncode(app.bundleID);
    return PageFrame::render(labels, report.range, today,
                             {name + " · " + labels.heading(report.range), path,
                              "&app=" + Html::percentEncode(app.bundleID), body});
}
