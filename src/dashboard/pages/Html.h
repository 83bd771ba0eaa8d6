#pragma once

#include <string>
#include <string_view>

class HtmlWriter;

// Small text helpers for the pages and exports.
namespace Html {

// Text safe inside elements and quoted attributes.
std::string escape(std::string_view text);

// The text cut to about `columns` character widths (a wide character, as in
// Chinese, counts two), ending in "…" when cut; UTF-8 is cut between
// characters only. For labels inside a chart, which cannot wrap.
std::string shorten(std::string_view text, int columns);
// A chart's label: the text shortened and escaped, followed by a <title>
// with the whole of it (shown on hover) when it was cut.
std::string chartLabel(std::string_view text, int columns);
void chartLabel(HtmlWriter& html, std::string_view text, int columns);

// A path segment or query value: everything but unreserved characters escaped.
std::string percentEncode(std::string_view text);

// The tray's duration text ("2h 3m", "5m", "42s").
std::string duration(double seconds);

// "12.500", the value of data-seconds: the exact figure behind a shown
// duration, for scripts and tests that read the page.
std::string secondsText(double seconds);

// The link to one application's page, keeping the range; an address, to be
// escaped where it is written.
std::string appLink(std::string_view bundleID, const std::string& rangeQuery);

} // namespace Html
