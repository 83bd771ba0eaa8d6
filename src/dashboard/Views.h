#pragma once

#include "dashboard/Labels.h"
#include "dashboard/UsageReport.h"

#include <string>

// The two kinds of page: a range for all applications, and one application.
namespace Views {

std::string summary(const Labels& labels, const UsageReport& report, QDate today);
std::string application(const Labels& labels, const UsageReport& report, QDate today);

} // namespace Views
