#pragma once

#include "dashboard/data/UsageReport.h"
#include "dashboard/pages/Labels.h"

class HtmlWriter;

// The day as lanes, one per application (longest total on top), each session
// a block at its local time with its exact start, end and duration as the
// block's title. The axis runs from midnight to midnight, so a day on which
// the clocks change has 23 or 25 hour marks.
namespace Timeline {

// Writes the chart where the page is.
void render(const Labels& labels, const UsageReport& report, HtmlWriter& html);

} // namespace Timeline
