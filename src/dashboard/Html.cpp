/*
 * Turns text, durations and stored times into pieces that can be put straight into a page or a
 * link. The functions keep no state. appLink() combines two of them: percentEncode() for the path
 * segment and escape() for the query, because the finished link goes into an HTML attribute.
 */
#include "dashboard/Html.h"

#include "support/text/TimeFormatter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::string Html::escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    // One pass over the input, so the ampersands written here are not escaped again: a<b&c becomes
    // a&lt;b&amp;c.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Html::percentEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum must not get a negative value and the shift below has to give an
    // index from 0 to 15. Byte 0xC3 gives 12 and 3, so %C3.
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

std::string Html::secondsAttribute(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, " data-seconds=\"%.3f\"", seconds);
    return text;
}

TimePoint Html::instantOf(std::string_view storedText)
{
    // The buffer below holds exactly 23 characters, so text of another length must be turned away
    // before the copy.
    if (storedText.size() != 23)
        return TimePoint();
    char16_t wide[23];
    std::copy(storedText.begin(), storedText.end(), wide);
    return StoredTime::parse(QStringView(wide, 23)).value_or(TimePoint());
}

std::string Html::appLink(std::string_view bundleID, const std::string& rangeQuery)
{
    // An empty id (sessions of unknown programs) still gets a page of its own.
    return "/dashboard/app/" + percentEncode(bundleID) + "?" + escape(rangeQuery);
}
