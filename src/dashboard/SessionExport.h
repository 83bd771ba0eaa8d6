#pragma once

#include "dashboard/data/DateRange.h"

#include <httplib.h>
#include <string>

class Usage;

// The sessions of a range as CSV or JSON, sent while they are read a day at
// a time, gzip-compressed as they go when the client takes it.
namespace SessionExport {

void respond(Usage& usage, const DateRange& range, const std::string* bundleID, bool csv, bool gzip,
             httplib::Response& response);

} // namespace SessionExport
