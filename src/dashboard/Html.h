#pragma once

#include "store/StoredTime.h"

#include <string>
#include <string_view>

// Small text helpers for the pages and exports.
namespace Html {

// Text safe inside elements and quoted attributes.
std::string escape(std::string_view text);

// A path segment or query value: everything but unreserved characters escaped.
std::string percentEncode(std::string_view text);

// The tray's duration text ("2h 3m", "5m", "42s").
std::string duration(double seconds);

// ' data-seconds="12.500"': the exact figure behind a shown duration, for
// scripts and tests that read the page.
std::string secondsAttribute(double seconds);

// A stored time text read back; the epoch when unreadable.
TimePoint instantOf(std::string_view storedText);

// The link to one application's page, keeping the range.
std::string appLink(std::string_view bundleID, const std::string& rangeQuery);

} // namespace Html
