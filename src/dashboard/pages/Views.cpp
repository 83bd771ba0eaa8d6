#include "dashboard/pages/Views.h"

#include "dashboard/data/DayClock.h"
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/StoredText.h"
#include "dashboard/pages/Charts.h"
#include "dashboard/pages/Html.h"
#include "dashboard/pages/PageFrame.h"
#include "dashboard/pages/Timeline.h"

#include <chrono>
#include <cstdio>

namespace {

std::string section(const std::string& id, const std::string& heading, const std::string& body)
{
    return "<section aria-labelledby=\"" + id + "\"><h2 id=\"" + id + "\">" +
           Html::escape(heading) + "</h2>" + body + "</section>";
}

std::string percent(double part, double whole)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", whole > 0 ? 100.0 * part / whole : 0.0);
    return text;
}

// The state of the file when it cannot show anything, or nothing at all.
std::string notice(const Labels& labels, const UsageReport& report)
{
    if (report.stale)
        return "<p class=\"notice\" role=\"status\" id=\"stale\">" + labels[Labels::Busy] + "</p>";
    switch (report.state) {
    case SessionSource::State::Missing:
        return "<p class=\"notice\" role=\"status\">" + labels[Labels::NoData] + "</p>";
    case SessionSource::State::NotDatabase:
        return "<p class=\"notice error\" role=\"alert\">" + labels[Labels::NotDatabase] +
               "</p><p class=\"detail\">" + Html::escape(report.detail) + "</p>";
    case SessionSource::State::Unreadable:
        return "<p class=\"notice error\" role=\"alert\">" + labels[Labels::Unreadable] +
               "</p><p class=\"detail\">" + Html::escape(report.detail) + "</p>";
    case SessionSource::State::Ready:
        break;
    }
    return report.sessionCount == 0
               ? "<p class=\"notice\" role=\"status\">" + labels[Labels::NoDataInRange] + "</p>"
               : std::string();
}

std::string periodSection(const Labels& labels, const UsageReport& report)
{
    if (report.range.kind() == DateRange::Kind::Day)
        return {};
    const bool byMonth = report.range.kind() == DateRange::Kind::Year;
    const std::string heading = labels[byMonth ? Labels::PerMonth : Labels::PerDay];
    const auto bars = Views::periodBars(labels, report);
    return section("per-period", heading,
                   Charts::columns("per-period-chart", heading, bars) +
                       Charts::table(labels[Labels::NumbersAsTable], labels[Labels::Date],
                                     labels[Labels::Time], bars));
}

std::string hourSection(const Labels& labels, const UsageReport& report)
{
    std::vector<Charts::Bar> bars;
    for (std::size_t h = 0; h < report.hours.size(); ++h) {
        char label[8];
        std::snprintf(label, sizeof label, "%02zu", h);
        bars.push_back({label, report.hours[h], Html::duration(report.hours[h]), {}, {}});
    }
    const std::string heading = labels[Labels::HourOfDay];
    return section("hours", heading,
                   Charts::columns("hours-chart", heading, bars) +
                       Charts::table(labels[Labels::NumbersAsTable], labels[Labels::Hour],
                                     labels[Labels::Time], bars));
}

std::string appsSection(const Labels& labels, const UsageReport& report)
{
    std::vector<Charts::Bar> bars;
    std::string rows;
    for (const UsageReport::App& app : report.apps) {
        bars.push_back({app.name, app.seconds, Html::duration(app.seconds), {}, {}});
        rows += "<tr><th scope=\"row\"><a href=\"" +
                Html::appLink(app.bundleID, report.range.query()) + "\">" + Html::escape(app.name) +
                "</a></th><td>" + Html::duration(app.seconds) + "</td><td>" +
                std::to_string(app.sessions) + "</td><td>" + percent(app.seconds, report.total) +
                "</td></tr>";
    }
    const std::string heading = labels[Labels::Applications];
    const std::string table =
        "<table class=\"apps\"><thead><tr><th scope=\"col\">" + labels[Labels::Application] +
        "</th><th scope=\"col\">" + labels[Labels::Time] + "</th><th scope=\"col\">" +
        labels[Labels::Sessions] + "</th><th scope=\"col\">" + labels[Labels::Share] +
        "</th></tr></thead><tbody>" + rows + "</tbody></table>";
    return section("apps", heading, Charts::horizontalBars("apps-chart", heading, bars) + table);
}

// Every session the timeline draws, as a table: the timeline's blocks are
// for the eye, this is what a keyboard, a screen reader and a phone read.
// Sessions carried over from the day before come first, with their date.
void sessionList(const Labels& labels, const UsageReport& report, std::string& html)
{
    const std::string heading = labels[Labels::DaySessions];
    html += "<section aria-labelledby=\"day-sessions\"><h2 id=\"day-sessions\">" +
            Html::escape(heading) +
            "</h2><div class=\"scroll\" role=\"region\" tabindex=\"0\" "
            "aria-labelledby=\"day-sessions\"><table class=\"sessions day-sessions\"><thead><tr>"
            "<th scope=\"col\">" +
            labels[Labels::Start] + "</th><th scope=\"col\">" + labels[Labels::End] +
            "</th><th scope=\"col\">" + labels[Labels::Application] + "</th><th scope=\"col\">" +
            labels[Labels::Duration] + "</th></tr></thead><tbody>";
    const DayClock clock(report.range.begin(), report.range.end());
    const auto row = [&](const SessionRow& s, bool carried) {
        const TimePoint start = StoredText::instant(s.startTime);
        const TimePoint stop =
            start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(s.duration));
        std::string startText = clock.text(start);
        if (carried)
            startText =
                LocalCalendar::dateOf(start).toString(Qt::ISODate).toStdString() + " " + startText;
        html += "<tr><td>" + startText + "</td><td>" + clock.text(stop) +
                "</td><td class=\"name\">" + Html::escape(s.appName) + "</td><td" +
                Html::secondsAttribute(s.duration) + ">" + Html::duration(s.duration) +
                "</td></tr>";
    };
    for (const SessionRow& s : report.carried)
        row(s, true);
    for (const SessionRow& s : report.sessions)
        row(s, false);
    html += "</tbody></table></div></section>";
}

std::string totalLine(const Labels& labels, double seconds, long long sessions)
{
    return "<p class=\"total\">" + labels[Labels::Total] + " <strong id=\"total\"" +
           Html::secondsAttribute(seconds) + ">" + Html::duration(seconds) +
           "</strong> <span class=\"count\">" + labels.sessionCount(sessions) + "</span></p>";
}

} // namespace

std::string Views::summary(const Labels& labels, const UsageReport& report, QDate today)
{
    // A day's page is mostly its sessions, twice (timeline and list): one
    // buffer of about the right size, so it is not copied as it grows.
    std::string body;
    body.reserve(16384 + (report.sessions.size() + report.carried.size()) * 420);
    body += totalLine(labels, report.total, report.sessionCount);
    body += notice(labels, report);
    // A day may hold only time carried over from a session started before it.
    if (report.sessionCount > 0 || !report.carried.empty()) {
        body += appsSection(labels, report);
        body += periodSection(labels, report);
        if (report.range.kind() == DateRange::Kind::Day) {
            body += "<section aria-labelledby=\"timeline\"><h2 id=\"timeline\">" +
                    Html::escape(labels[Labels::Timeline]) + "</h2>";
            Timeline::render(labels, report, body);
            body += "</section>";
            sessionList(labels, report, body);
        }
        body += hourSection(labels, report);
    }
    return PageFrame::render(labels, report.range, today,
                             {labels.heading(report.range), "/dashboard", {}, std::move(body)});
}

std::vector<Charts::Bar> Views::periodBars(const Labels& labels, const UsageReport& report)
{
    std::vector<Charts::Bar> bars;
    const bool byMonth = report.range.kind() == DateRange::Kind::Year;
    const bool month = report.range.kind() == DateRange::Kind::Month;
    for (const UsageReport::Day& day : report.days) {
        if (byMonth && (bars.empty() || day.day.day() == 1))
            bars.push_back({labels.monthName(day.day.month()), 0, {}, {}, {}});
        else if (!byMonth)
            bars.push_back({labels.shortDay(day.day),
                            0,
                            {},
                            {},
                            month ? labels.dayOfMonth(day.day) : std::string()});
        bars.back().value += day.seconds;
    }
    for (Charts::Bar& bar : bars)
        bar.valueText = Html::duration(bar.value);
    return bars;
}
