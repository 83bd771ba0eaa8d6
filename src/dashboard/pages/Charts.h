#pragma once

#include <string>
#include <vector>

class HtmlWriter;

// Charts as inline SVG, written where the page is. Each is an image with a text title (role="img");
// the page puts the same numbers in a table next to it. Colours come from the style sheet so light
// and dark follow the browser.
namespace Charts {

struct Bar {
    std::string label;
    double value = 0;
    std::string valueText;
    std::string tooltip; // optional, shown as the bar's <title>
    std::string tick;    // optional, the axis text when the label is too long for a column
};

// One row per bar, longest first as given: label, bar, value.
void horizontalBars(HtmlWriter& html, const std::string& id, const std::string& title,
                    const std::vector<Bar>& bars);

// One column per bar, left to right (days, months, hours).
void columns(HtmlWriter& html, const std::string& id, const std::string& title,
             const std::vector<Bar>& bars);

// The numbers of a chart as a table inside a disclosure.
void table(HtmlWriter& html, const std::string& summary, const std::string& labelHeader,
           const std::string& valueHeader, const std::vector<Bar>& bars);

} // namespace Charts
