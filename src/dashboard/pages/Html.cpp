#include "dashboard/pages/Html.h"

#include "dashboard/pages/HtmlWriter.h"
#include "support/text/TimeFormatter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::string Html::escape(std::string_view text)
{
    return HtmlWriter::escape(text);
}

std::string Html::shorten(std::string_view text, int columns)
{
    // Each character's first byte and width, until the text is known to fit.
    std::size_t cut = 0; // where the text is cut when it does not fit
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Three-byte and longer characters from U+1100 on are mostly wide
        // (CJK, Hangul, full-width forms): two columns, as a terminal counts.
        const int wide = lead >= 0xE1 ? 2 : 1;
        if (width + wide <= columns - 1)
            cut = std::min(i + length, text.size());
        width += wide;
        i += length;
    }
    if (width <= columns)
        return std::string(text);
    return std::string(text.substr(0, cut)) + "…";
}

std::string Html::chartLabel(std::string_view text, int columns)
{
    std::string out;
    HtmlWriter html(out);
    chartLabel(html, text, columns);
    return out;
}

void Html::chartLabel(HtmlWriter& html, std::string_view text, int columns)
{
    const std::string shown = shorten(text, columns);
    if (shown.size() == text.size()) {
        html.text(text);
        return;
    }
    html.text(shown).element("title", {}, text);
}

std::string Html::percentEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Html::duration(double seconds)
{
    return TimeFormatter::compact(seconds).toStdString();
}

std::string Html::secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string Html::appLink(std::string_view bundleID, const std::string& rangeQuery)
{
    // An empty id (sessions of unknown programs) still gets a page of its own.
    return "/dashboard/app/" + percentEncode(bundleID) + "?" + rangeQuery;
}
