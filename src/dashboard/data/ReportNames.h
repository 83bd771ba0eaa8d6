#pragma once

#include "dashboard/data/UsageReport.h"

#include <string>

class AppNames;

// Names the applications of a report in the page's language: each by its
// installed entry's Name for that locale when it has one, else as stored.
// The report is a copy made for one page; the stored rows are not touched.
namespace ReportNames {

void show(UsageReport& report, const AppNames& names, const std::string& locale);

} // namespace ReportNames
