#pragma once

#include "dashboard/data/UsageReport.h"
#include "dashboard/pages/Charts.h"
#include "dashboard/pages/Labels.h"

#include <string>
#include <vector>

class HtmlWriter;

// The two kinds of page: a range for all applications, and one application.
namespace Views {

std::string summary(const Labels& labels, const UsageReport& report, QDate today);
std::string application(const Labels& labels, const UsageReport& report, QDate today);

// The report's days as columns: per day for a week or a month (a month's
// axis shows the day of the month only), per month for a year.
std::vector<Charts::Bar> periodBars(const Labels& labels, const UsageReport& report);

// "Total 2h 3m  12 sessions", the exact seconds on the figure; both pages.
void totalLine(HtmlWriter& html, const Labels& labels, double seconds, long long sessions);

} // namespace Views
