#include "dashboard/pages/PageFrame.h"

#include "dashboard/pages/Html.h"

namespace {

std::string head(const std::string& lang, const std::string& title)
{
    return "<!DOCTYPE html><html lang=\"" + lang +
           "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\"><meta name=\"color-scheme\" "
           "content=\"light dark\"><title>" +
           Html::escape(title) +
           "</title><link rel=\"stylesheet\" href=\"/dashboard/style.css\"><link rel=\"icon\" "
           "href=\"/dashboard/icon.svg\" type=\"image/svg+xml\"></head><body>";
}

std::string link(const std::string& href, const std::string& text, const char* cls,
                 bool current = false)
{
    return std::string("<a class=\"") + cls + "\" href=\"" + href + "\"" +
           (current ? " aria-current=\"page\"" : "") + ">" + Html::escape(text) + "</a>";
}

} // namespace

std::string PageFrame::render(const Labels& labels, const DateRange& range, QDate today,
                              const Content& content)
{
    const std::string base = content.basePath + "?";
    const std::string date = range.anchor().toString(Qt::ISODate).toStdString();
    std::string html = head(labels.lang(), content.title);
    // A day's page is a few hundred kilobytes: one buffer, grown once.
    html.reserve(content.body.size() + 8192);
    html += "<header><p class=\"brand\"><a href=\"/dashboard\">Chronvel</a></p>";
    html += "<nav class=\"tabs\" aria-label=\"" + Html::escape(labels[Labels::Title]) + "\">";
    for (auto kind : {DateRange::Kind::Day, DateRange::Kind::Week, DateRange::Kind::Month,
                      DateRange::Kind::Year}) {
        const DateRange other(kind, range.anchor());
        html += link(base + Html::escape(other.query()), labels.rangeName(kind), "tab",
                     kind == range.kind());
    }
    html += "</nav><nav class=\"steps\" aria-label=\"" + Html::escape(labels[Labels::Date]) + "\">";
    html += link(base + Html::escape(range.previous().query()), "‹ " + labels[Labels::Previous],
                 "step prev");
    html += "<h1>" + Html::escape(content.title) + "</h1>";
    html +=
        link(base + Html::escape(range.next().query()), labels[Labels::Next] + " ›", "step next");
    html += link(base + Html::escape(DateRange(range.kind(), today).query()), labels[Labels::Today],
                 "step today");
    html += "<form class=\"pick\" method=\"get\" action=\"" + Html::escape(content.basePath) +
            "\"><input type=\"hidden\" name=\"range\" value=\"" +
            DateRange::kindName(range.kind()) + "\"><label>" +
            Html::escape(labels[Labels::ChooseDate]) +
            " <input type=\"date\" name=\"date\" required value=\"" + date +
            "\"></label><button type=\"submit\">" + Html::escape(labels[Labels::Go]) +
            "</button></form></nav></header><main>";
    html += content.body;
    const std::string exportQuery = Html::escape(range.query() + content.extraQuery);
    html += "</main><footer>" +
            link("/dashboard/export.csv?" + exportQuery, labels[Labels::ExportCsv], "export");
    html += " · " + link("/api/v1/summary?" + exportQuery, labels[Labels::JsonSummary], "export");
    html += " · " + link("/api/v1/sessions?" + exportQuery, labels[Labels::JsonSessions], "export");
    html += "</footer></body></html>";
    return html;
}

std::string PageFrame::message(const std::string& title, const std::string& text)
{
    return head("en", title) + "<main><h1>" + Html::escape(title) + "</h1><p>" +
           Html::escape(text) + "</p></main></body></html>";
}
