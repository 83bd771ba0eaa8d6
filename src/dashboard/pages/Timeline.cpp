/*
 * Draws one day as an inline SVG chart, with time running across and one lane per application.
 * Lanes are handed out first, because their number sets the height of the drawing; then come the
 * hour lines, the application names and the session blocks. laneOf and names go together: the
 * number stored for a bundleID is the index of its name and also decides the height and colour of
 * its blocks. The markup is appended to the caller's writer, and the elements opened here are
 * closed here.
 */
#include "dashboard/pages/Timeline.h"

#include "dashboard/data/DayClock.h"
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/StoredText.h"
#include "dashboard/pages/Html.h"
#include "dashboard/pages/HtmlWriter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <unordered_map>

using namespace std::chrono;

namespace {

// Coordinates to a tenth; to_chars, as printf would be a tenth of the page's
// time with a block per session.
std::string num(double value)
{
    char text[32];
    // to_chars() writes no terminating null, so the returned pointer marks the end of the text.
    // The buffer is ample for coordinates of a few hundred units.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, end.ptr);
}

} // namespace

void Timeline::render(const Labels& labels, const UsageReport& report, HtmlWriter& svg)
{
    constexpr double width = 720, labelWidth = 150, lane = 20, axis = 22;
    const TimePoint begin = report.range.begin();
    const TimePoint end = report.range.end();
    const DayClock clock(begin, end);
    const double span = duration<double>(end - begin).count();
    // 720 - 150 - 8 leaves 562 units for the time axis. On a day of 24 hours noon falls at 150 +
    // 281 = 431.
    const double plot = width - labelWidth - 8;
    auto xOf = [&](TimePoint t) {
        // A session that starts before the range or ends after it is cut at the edge of the plot.
        // The range must not be empty, as its length is the divisor below.
        const double s = std::clamp(duration<double>(t - begin).count(), 0.0, span);
        return labelWidth + plot * s / span;
    };

    // A lane per application of the day, then one for each application seen
    // only in a session carried over from the day before.
    std::unordered_map<std::string, std::size_t> laneOf;
    // emplace() reports true only for a bundleID not seen before, and names then grows by one, so
    // the stored number stays equal to the position of the name. A repeated bundleID keeps its
    // first lane and name.
    std::vector<std::string> names;
    for (const UsageReport::App& app : report.apps)
        if (laneOf.emplace(app.bundleID, names.size()).second)
            names.push_back(app.name);
    for (const SessionRow& s : report.carried)
        if (laneOf.emplace(s.bundleID, names.size()).second)
            names.push_back(s.appName);
    // Counts at least one lane, so a chart without names still has a height of 22 + 20 + 4 = 46.
    const double height = axis + lane * double(std::max<std::size_t>(names.size(), 1)) + 4;
    const std::string title = labels[Labels::Timeline] + " — " + labels.heading(report.range);
    svg.reserve(4096 + report.sessions.size() * 240);
    svg.open("div", {{"class", "chart-wrap"},
                     {"tabindex", "0"},
                     {"role", "group"},
                     {"aria-labelledby", "timeline-t"}})
        .open("svg", {{"class", "chart timeline"},
                      {"role", "img"},
                      {"aria-labelledby", "timeline-t"},
                      {"viewBox", "0 0 " + num(width) + " " + num(height)},
                      {"xmlns", "http://www.w3.org/2000/svg"}})
        .element("title", {{"id", "timeline-t"}}, title);

    // One mark per real hour from midnight, labelled with the wall clock.
    int index = 0;
    for (TimePoint t = begin; t < end; t += hours(1), ++index) {
        const std::string x = num(xOf(t));
        svg.selfClosing(
            "line",
            {{"class", "grid"}, {"x1", x}, {"x2", x}, {"y1", num(axis - 4)}, {"y2", num(height)}});
        // Every third mark gets a label. The index counts hours elapsed and the label asks the
        // clock, so after a change of clocks the labels need not be multiples of three.
        if (index % 3 == 0)
            svg.element(
                "text",
                {{"class", "tick"}, {"x", x}, {"y", num(axis - 8)}, {"text-anchor", "middle"}},
                clock.text(t).substr(0, 5));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        svg.open("text", {{"class", "label"},
                          {"x", num(labelWidth - 8)},
                          {"y", num(axis + lane * double(i) + 14)},
                          {"text-anchor", "end"}});
        Html::chartLabel(svg, names[i], 20);
        svg.close();
    }

    const auto block = [&](const SessionRow& s) {
        // A session whose bundleID is in neither list above has no lane and is left out.
        const auto found = laneOf.find(s.bundleID);
        if (found == laneOf.end())
            return;
        const TimePoint start = StoredText::instant(s.startTime);
        const TimePoint stop =
            start + duration_cast<system_clock::duration>(duration<double>(s.duration));
        const double x = xOf(start);
        // One unit is about 154 seconds on a day of 24 hours, so a session of a minute would be
        // 0.4 units wide; the minimum keeps it visible.
        const double w = std::max(1.0, xOf(stop) - x);
        // The times come from the session itself and not from the clamped x, so a block cut at the
        // edge still tells its real start and end.
        const std::string tip = s.appName + " — " + clock.text(start) + " – " + clock.text(stop) +
                                " (" + Html::duration(s.duration) + ")";
        // Eight colour classes, c0 to c7, repeat: lane 9 is c1 again. Three units stay free above
        // and below the block.
        svg.open("rect", {{"class", "block c" + std::to_string(found->second % 8)},
                          {"x", num(x)},
                          {"y", num(axis + lane * double(found->second) + 3)},
                          {"width", num(w)},
                          {"height", num(lane - 6)}})
            .element("title", {}, tip)
            .close();
    };
    // SVG paints in document order, so the range's own sessions lie over carried ones where they
    // meet in a lane.
    for (const SessionRow& s : report.carried)
        block(s);
    for (const SessionRow& s : report.sessions)
        block(s);
    svg.close().close();
}
