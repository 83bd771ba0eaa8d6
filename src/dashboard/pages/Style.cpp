#include "dashboard/pages/Style.h"

#include "DashboardCss.h"

// data/dashboard/dashboard.css, built in as bytes. Light first; dark follows
// the browser's prefers-color-scheme. Chart parts are coloured by class, so
// the SVG carries no colours of its own.
const std::string& Style::css()
{
    static const std::string text(reinterpret_cast<const char*>(DashboardCss::bytes),
                                  sizeof DashboardCss::bytes);
    return text;
}

const std::string& Style::icon()
{
    static const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
        "<circle cx=\"16\" cy=\"16\" r=\"14\" fill=\"#1d4ed8\"/>"
        "<path d=\"M16 7v9l6 4\" stroke=\"#fff\" stroke-width=\"3\" fill=\"none\" "
        "stroke-linecap=\"round\"/></svg>";
    return svg;
}
