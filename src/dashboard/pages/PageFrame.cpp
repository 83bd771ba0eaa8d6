/*
 * Wraps page content in a complete HTML document. render() writes the head, a header with the
 * range tabs, step links and date form, the caller's finished body inside main, and a footer with
 * the export links; message() puts just a title and a text under the same head. All of it goes
 * through one HtmlWriter, whose stack of open elements is shared with the helpers, so the order of
 * open() and close() calls decides the nesting. head() leaves html and body open, and its callers
 * close them last.
 */
#include "dashboard/pages/PageFrame.h"

#include "dashboard/pages/HtmlWriter.h"

namespace {

void head(HtmlWriter& html, const std::string& lang, const std::string& title)
{
    // The doctype is not an element and text() would escape it, so it goes in as it is.
    html.trustedMarkup("<!DOCTYPE html>").open("html", {{"lang", lang}}).open("head");
    html.single("meta", {{"charset", "utf-8"}})
        .single("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}})
        .single("meta", {{"name", "color-scheme"}, {"content", "light dark"}})
        .element("title", {}, title)
        .single("link", {{"rel", "stylesheet"}, {"href", "/dashboard/style.css"}})
        .single("link",
                {{"rel", "icon"}, {"href", "/dashboard/icon.svg"}, {"type", "image/svg+xml"}})
        .close()
        .open("body");
}

void link(HtmlWriter& html, const std::string& href, const std::string& text, const char* cls,
          bool current = false)
{
    html.element("a", {{"class", cls}, {"href", href}, {"aria-current", "page", current}}, text);
}

} // namespace

std::string PageFrame::render(const Labels& labels, const DateRange& range, QDate today,
                              const Content& content)
{
    const std::string base = content.basePath + "?";
    // A date input takes its value only as year-month-day, whatever the language of the page.
    const std::string date = range.anchor().toString(Qt::ISODate).toStdString();
    std::string out;
    // A day's page is a few hundred kilobytes: one buffer, grown once.
    out.reserve(content.body.size() + 8192);
    HtmlWriter html(out);
    head(html, labels.lang(), content.title);
    html.open("header")
        .open("p", {{"class", "brand"}})
        .element("a", {{"href", "/dashboard"}}, "Chronvel");
    html.close().open("nav", {{"class", "tabs"}, {"aria-label", labels[Labels::Title]}});
    for (auto kind : {DateRange::Kind::Day, DateRange::Kind::Week, DateRange::Kind::Month,
                      DateRange::Kind::Year}) {
        // A tab changes the kind and keeps the anchor date, so switching between day, week and
        // month stays around the same date.
        const DateRange other(kind, range.anchor());
        link(html, base + other.query(), labels.rangeName(kind), "tab", kind == range.kind());
    }
    html.close().open("nav", {{"class", "steps"}, {"aria-label", labels[Labels::Date]}});
    link(html, base + range.previous().query(), "‹ " + labels[Labels::Previous], "step prev");
    html.element("h1", {}, content.title);
    link(html, base + range.next().query(), labels[Labels::Next] + " ›", "step next");
    link(html, base + DateRange(range.kind(), today).query(), labels[Labels::Today], "step today");
    // Submitting a GET form replaces the query of its action with the form's fields, so the
    // current kind travels as a hidden field beside the date. The closing calls at the end of this
    // chain end the label, then the form, the nav and the header before main opens.
    html.open("form", {{"class", "pick"}, {"method", "get"}, {"action", content.basePath}})
        .single(
            "input",
            {{"type", "hidden"}, {"name", "range"}, {"value", DateRange::kindName(range.kind())}})
        .open("label")
        .text(labels[Labels::ChooseDate])
        .text(" ")
        .single("input",
                {{"type", "date"}, {"name", "date"}, {"required", std::nullopt}, {"value", date}})
        .close()
        .element("button", {{"type", "submit"}}, labels[Labels::Go])
        .close()
        .close()
        .close()
        .open("main");
    // The body is written by the views with a writer of their own.
    html.trustedMarkup(content.body);
    // Joined without a separator, so extraQuery has to bring its own when it is not empty.
    const std::string exportQuery = range.query() + content.extraQuery;
    html.close().open("footer");
    link(html, "/dashboard/export.csv?" + exportQuery, labels[Labels::ExportCsv], "export");
    html.text(" · ");
    link(html, "/api/v1/summary?" + exportQuery, labels[Labels::JsonSummary], "export");
    html.text(" · ");
    link(html, "/api/v1/sessions?" + exportQuery, labels[Labels::JsonSessions], "export");
    // Ends footer, body and html.
    html.close().close().close();
    return out;
}

std::string PageFrame::message(const std::string& title, const std::string& text)
{
    std::string out;
    HtmlWriter html(out);
    // There are no Labels here, so the language is given as English.
    head(html, "en", title);
    html.open("main").element("h1", {}, title).element("p", {}, text).close().close().close();
    return out;
}
