#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/StoredText.h"
#include "dashboard/pages/Charts.h"
#include "dashboard/pages/Html.h"
#include "dashboard/pages/PageFrame.h"
#include "dashboard/pages/Views.h"

#include <chrono>

using namespace std::chrono;

namespace {

std::string sessionTable(const Labels& labels, const UsageReport& report)
{
    std::string html = "<table class=\"sessions\"><thead><tr><th scope=\"col\">" +
                       labels[Labels::Date] + "</th><th scope=\"col\">" + labels[Labels::Start] +
                       "</th><th scope=\"col\">" + labels[Labels::End] + "</th><th scope=\"col\">" +
                       labels[Labels::Duration] + "</th></tr></thead><tbody>";
    for (const SessionRow& s : report.sessions) {
        const TimePoint start = StoredText::instant(s.startTime);
        const TimePoint stop =
            start + duration_cast<system_clock::duration>(duration<double>(s.duration));
        html += "<tr><td>" + LocalCalendar::dateOf(start).toString(Qt::ISODate).toStdString() +
                "</td><td>" + LocalCalendar::clockText(start) + "</td><td>" +
                LocalCalendar::clockText(stop) + "</td><td>" + Html::duration(s.duration) +
                "</td></tr>";
    }
    return html + "</tbody></table>";
}

} // namespace

std::string Views::application(const Labels& labels, const UsageReport& report, QDate today)
{
    const UsageReport::App& app = *report.app;
    const std::string name = app.name.empty() ? std::string("—") : app.name;
    std::string body = "<p class=\"crumbs\"><a href=\"/dashboard?" +
                       Html::escape(report.range.query()) + "\">" +
                       labels[Labels::AllApplications] + "</a> › <span class=\"app-id\">" +
                       Html::escape(app.bundleID) + "</span></p>";
    body += "<p class=\"total\">" + labels[Labels::Total] + " <strong id=\"total\"" +
            Html::secondsAttribute(app.seconds) + ">" + Html::duration(app.seconds) +
            "</strong> <span class=\"count\">" + labels.sessionCount(app.sessions) + "</span></p>";
    if (report.stale)
        body += "<p class=\"notice\" role=\"status\" id=\"stale\">" + labels[Labels::Busy] + "</p>";
    if (app.sessions == 0) {
        body += "<p class=\"notice\" role=\"status\">" + labels[Labels::NoDataInRange] + "</p>";
    } else {
        const bool byMonth = report.range.kind() == DateRange::Kind::Year;
        const std::vector<Charts::Bar> bars = Views::periodBars(labels, report);
        const std::string heading =
            name + " — " + labels[byMonth ? Labels::PerMonth : Labels::PerDay];
        body += "<section aria-labelledby=\"per-period\"><h2 id=\"per-period\">" +
                Html::escape(heading) + "</h2>" +
                Charts::columns("per-period-chart", heading, bars) +
                Charts::table(labels[Labels::NumbersAsTable], labels[Labels::Date],
                              labels[Labels::Time], bars) +
                "</section>";
        std::string shown = labels[Labels::NewestSessions];
        if (report.sessionsCut)
            shown += " (" + std::to_string(report.sessions.size()) + " / " +
                     std::to_string(app.sessions) + ")";
        body += "<section aria-labelledby=\"app-sessions\"><h2 id=\"app-sessions\">" +
                Html::escape(shown) + "</h2>" + sessionTable(labels, report) + "</section>";
    }
    const std::string path = "/dashboard/app/" + Html::percentEncode(app.bundleID);
    return PageFrame::render(labels, report.range, today,
                             {name + " · " + labels.heading(report.range), path,
                              "&app=" + Html::percentEncode(app.bundleID), body});
}
