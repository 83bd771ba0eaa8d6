#include "dashboard/pages/Charts.h"

#include "dashboard/pages/Html.h"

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
// the keyboard's focus so it can be scrolled without a pointer.
std::string open(const std::string& id, const std::string& title, double height)
{
    return "<div class=\"chart-wrap\" tabindex=\"0\" role=\"group\" aria-labelledby=\"" + id +
           "-t\"><svg class=\"chart\" role=\"img\" aria-labelledby=\"" + id +
           "-t\" viewBox=\"0 0 " + num(width) + " " + num(height) +
           "\" xmlns=\"http://www.w3.org/2000/svg\"><title id=\"" + id + "-t\">" +
           Html::escape(title) + "</title>";
}

constexpr const char* closing = "</svg></div>";

double largest(const std::vector<Charts::Bar>& bars)
{
    double top = 0;
    for (const Charts::Bar& bar : bars)
        top = std::max(top, bar.value);
    return top > 0 ? top : 1;
}

std::string titled(const Charts::Bar& bar)
{
    const std::string& text = bar.tooltip.empty() ? bar.label + ": " + bar.valueText : bar.tooltip;
    return "<title>" + Html::escape(text) + "</title>";
}

} // namespace

std::string Charts::horizontalBars(const std::string& id, const std::string& title,
                                   const std::vector<Bar>& bars)
{
    constexpr double row = 26, labelWidth = 210, valueWidth = 90;
    const double height = std::max(1.0, double(bars.size())) * row + 4;
    const double span = width - labelWidth - valueWidth;
    const double top = largest(bars);
    std::string svg = open(id, title, height);
    double y = 2;
    for (const Bar& bar : bars) {
        const double w = std::max(1.0, span * bar.value / top);
        svg += "<text class=\"label\" x=\"" + num(labelWidth - 8) + "\" y=\"" + num(y + 17) +
               "\" text-anchor=\"end\">" + Html::chartLabel(bar.label, 28) + "</text>";
        svg += "<rect class=\"bar\" x=\"" + num(labelWidth) + "\" y=\"" + num(y + 4) +
               "\" width=\"" + num(w) + "\" height=\"18\" rx=\"3\"" +
               Html::secondsAttribute(bar.value) + ">" + titled(bar) + "</rect>";
        svg += "<text class=\"value\" x=\"" + num(labelWidth + w + 6) + "\" y=\"" + num(y + 17) +
               "\">" + Html::escape(bar.valueText) + "</text>";
        y += row;
    }
    return svg + closing;
}

std::string Charts::columns(const std::string& id, const std::string& title,
                            const std::vector<Bar>& bars)
{
    constexpr double height = 180, axis = 22, headroom = 16;
    const double slot = width / double(std::max<std::size_t>(bars.size(), 1));
    const double top = largest(bars);
    // Labels are thinned out when the columns are narrow (a month, 24 hours).
    const std::size_t every = slot >= 40 ? 1 : slot >= 18 ? 2 : 3;
    std::string svg = open(id, title, height);
    svg += "<line class=\"axis\" x1=\"0\" x2=\"" + num(width) + "\" y1=\"" + num(height - axis) +
           "\" y2=\"" + num(height - axis) + "\"/>";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& bar = bars[i];
        const double h = (height - axis - headroom) * bar.value / top;
        const double x = slot * double(i) + slot * 0.15;
        svg += "<rect class=\"bar\" x=\"" + num(x) + "\" y=\"" + num(height - axis - h) +
               "\" width=\"" + num(slot * 0.7) + "\" height=\"" + num(std::max(h, 0.0)) +
               "\" rx=\"2\"" + Html::secondsAttribute(bar.value) + ">" + titled(bar) + "</rect>";
        if (i % every == 0)
            svg += "<text class=\"tick\" x=\"" + num(x + slot * 0.35) + "\" y=\"" +
                   num(height - 6) + "\" text-anchor=\"middle\">" +
                   Html::escape(bar.tick.empty() ? bar.label : bar.tick) + "</text>";
    }
    return svg + closing;
}

std::string Charts::table(const std::string& summary, const std::string& labelHeader,
                          const std::string& valueHeader, const std::vector<Bar>& bars)
{
    std::string html = "<details class=\"numbers\"><summary>" + Html::escape(summary) +
                       "</summary><table><thead><tr><th scope=\"col\">" +
                       Html::escape(labelHeader) + "</th><th scope=\"col\">" +
                       Html::escape(valueHeader) + "</th></tr></thead><tbody>";
    for (const Bar& bar : bars)
        html += "<tr><th scope=\"row\">" + Html::escape(bar.label) + "</th><td>" +
                Html::escape(bar.valueText) + "</td></tr>";
    return html + "</tbody></table></details>";
}
