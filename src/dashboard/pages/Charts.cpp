/*
 * Draws lists of bars as SVG, in rows or in columns, and writes the same lists as an HTML table.
 * Both charts scale their bars to the largest value and share one wrapper, with coordinates in a
 * box 720 units wide. Each public function closes the elements it opens, so calls can follow one
 * another on the same writer. The title's id is derived from the chart's id, which must therefore
 * be unique in its page.
 */
#include "dashboard/pages/Charts.h"

#include "dashboard/pages/Html.h"
#include "dashboard/pages/HtmlWriter.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double width = 720;

std::string num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// In a box of its own that scrolls sideways on a narrow screen; the box takes
// the keyboard's focus so it can be scrolled without a pointer. Closed by
// close().
void open(HtmlWriter& html, const std::string& id, const std::string& title, double height)
{
    // One title names both the scrolling group and the image inside it, so both refer to this id.
    const std::string titleID = id + "-t";
    html.open("div", {{"class", "chart-wrap"},
                      {"tabindex", "0"},
                      {"role", "group"},
                      {"aria-labelledby", titleID}})
        .open("svg", {{"class", "chart"},
                      {"role", "img"},
                      {"aria-labelledby", titleID},
                      {"viewBox", "0 0 " + num(width) + " " + num(height)},
                      {"xmlns", "http://www.w3.org/2000/svg"}})
        .element("title", {{"id", titleID}}, title);
}

void close(HtmlWriter& html)
{
    // The first close ends the svg and the second the div around it.
    html.close().close();
}

double largest(const std::vector<Charts::Bar>& bars)
{
    double top = 0;
    for (const Charts::Bar& bar : bars)
        top = std::max(top, bar.value);
    // The charts divide by this result, so an empty list or one with only zeros gives 1 instead of
    // 0.
    return top > 0 ? top : 1;
}

void titled(HtmlWriter& html, const Charts::Bar& bar)
{
    html.element("title", {}, bar.tooltip.empty() ? bar.label + ": " + bar.valueText : bar.tooltip);
}

} // namespace

void Charts::horizontalBars(HtmlWriter& html, const std::string& id, const std::string& title,
                            const std::vector<Bar>& bars)
{
    constexpr double row = 26, labelWidth = 210, valueWidth = 90;
    // An empty list still gets the height of one row, 26 + 4 = 30 units; three bars give 82.
    const double height = std::max(1.0, double(bars.size())) * row + 4;
    // What is left between the label and value columns: 720 - 210 - 90 = 420 units.
    const double span = width - labelWidth - valueWidth;
    const double top = largest(bars);
    open(html, id, title, height);
    double y = 2;
    for (const Bar& bar : bars) {
        // The largest bar fills all 420 units and one of half its value 210. A zero or tiny value
        // is held at 1 unit so that its bar can still be seen.
        const double w = std::max(1.0, span * bar.value / top);
        html.open("text", {{"class", "label"},
                           {"x", num(labelWidth - 8)},
                           {"y", num(y + 17)},
                           {"text-anchor", "end"}});
        // The label column has a fixed width, so a long label is cut to 28 character widths and
        // keeps its full text in a title.
        Html::chartLabel(html, bar.label, 28);
        html.close();
        html.open("rect", {{"class", "bar"},
                           {"x", num(labelWidth)},
                           {"y", num(y + 4)},
                           {"width", num(w)},
                           {"height", "18"},
                           {"rx", "3"},
                           {"data-seconds", Html::secondsText(bar.value)}});
        titled(html, bar);
        html.close();
        html.element("text",
                     {{"class", "value"}, {"x", num(labelWidth + w + 6)}, {"y", num(y + 17)}},
                     bar.valueText);
        y += row;
    }
    close(html);
}

void Charts::columns(HtmlWriter& html, const std::string& id, const std::string& title,
                     const std::vector<Bar>& bars)
{
    constexpr double height = 180, axis = 22, headroom = 16;
    // Counting at least one column avoids a division by zero when there are no bars.
    const double slot = width / double(std::max<std::size_t>(bars.size(), 1));
    const double top = largest(bars);
    // Labels are thinned out when the columns are narrow (a month, 24 hours).
    const std::size_t every = slot >= 40 ? 1 : slot >= 18 ? 2 : 3;
    open(html, id, title, height);
    html.selfClosing("line", {{"class", "axis"},
                              {"x1", "0"},
                              {"x2", num(width)},
                              {"y1", num(height - axis)},
                              {"y2", num(height - axis)}});
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& bar = bars[i];
        // The tallest column is 180 - 22 - 16 = 142 units. SVG's y grows downwards, so a column's
        // top is the axis position minus its height.
        const double h = (height - axis - headroom) * bar.value / top;
        // A bar takes 70% of its slot with 15% free on either side, which puts its middle, where
        // the tick is centred, at x + slot * 0.35.
        const double x = slot * double(i) + slot * 0.15;
        html.open("rect", {{"class", "bar"},
                           {"x", num(x)},
                           {"y", num(height - axis - h)},
                           {"width", num(slot * 0.7)},
                           {"height", num(std::max(h, 0.0))},
                           {"rx", "2"},
                           {"data-seconds", Html::secondsText(bar.value)}});
        titled(html, bar);
        html.close();
        if (i % every == 0)
            html.element("text",
                         {{"class", "tick"},
                          {"x", num(x + slot * 0.35)},
                          {"y", num(height - 6)},
                          {"text-anchor", "middle"}},
                         bar.tick.empty() ? bar.label : bar.tick);
    }
    close(html);
}

void Charts::table(HtmlWriter& html, const std::string& summary, const std::string& labelHeader,
                   const std::string& valueHeader, const std::vector<Bar>& bars)
{
    html.open("details", {{"class", "numbers"}})
        .element("summary", {}, summary)
        .open("table")
        .open("thead")
        .open("tr")
        .element("th", {{"scope", "col"}}, labelHeader)
        .element("th", {{"scope", "col"}}, valueHeader)
        .close()
        .close()
        .open("tbody");
    for (const Bar& bar : bars)
        html.open("tr")
            .element("th", {{"scope", "row"}}, bar.label)
            .element("td", {}, bar.valueText)
            .close();
    // Ends tbody, table and details, in that order.
    html.close().close().close();
}
