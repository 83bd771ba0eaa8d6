/*
 * Turns usage data into JSON and CSV text. The summary is built as one string, while sessions come
 * in pieces for the caller to join: sessionsOpening, a sessionJson for each row and
 * sessionsClosing, or csvHeader and then a csvLine for each row. No state is kept between the
 * pieces, so their order and the first flag are up to the caller. Names and bundle ids pass
 * through jsonString or csvCell on the way out.
 */
#include "dashboard/pages/Exports.h"

#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/StoredText.h"

#include <chrono>
#include <cstdio>

using namespace std::chrono;

namespace {

// Three decimals keep milliseconds: 12.5 becomes "12.500".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string endOf(const SessionRow& row)
{
    const TimePoint start = StoredText::instant(row.startTime);
    return LocalCalendar::isoLocal(
        start + duration_cast<system_clock::duration>(duration<double>(row.duration)));
}

// Gives the fields without braces, so the summary and the session list can both begin with them
// and add their own.
std::string rangeFields(const DateRange& range)
{
    return "\"range\":\"" + std::string(DateRange::kindName(range.kind())) + "\",\"date\":\"" +
           range.anchor().toString(Qt::ISODate).toStdString() + "\",\"from\":\"" +
           LocalCalendar::isoLocal(range.begin()) + "\",\"to\":\"" +
           LocalCalendar::isoLocal(range.end()) + "\"";
}

// A cell a spreadsheet would take for a formula gets a leading quote.
std::string csvCell(std::string_view text)
{
    std::string cell(text);
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string::npos)
        cell.insert(cell.begin(), '\'');
    // Quoting each text cell keeps commas and line breaks inside it, and a quote within is
    // doubled: a"b is written as "a""b".
    std::string quoted = "\"";
    for (char c : cell)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::string Exports::jsonString(std::string_view text)
{
    std::string out = "\"";
    // As unsigned char, the bytes of a UTF-8 character are 0x80 or more and are copied unchanged.
    // A signed char would make them negative, and they would pass for control characters below.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string Exports::summaryJson(const UsageReport& report)
{
    std::string json = "{" + rangeFields(report.range) +
                       ",\"totalSeconds\":" + number(report.total) +
                       ",\"sessions\":" + std::to_string(report.sessionCount) + ",\"apps\":[";
    for (std::size_t i = 0; i < report.apps.size(); ++i) {
        const UsageReport::App& app = report.apps[i];
        // The comma goes before each object except the first, since JSON allows none after the
        // last.
        json += std::string(i ? "," : "") + "{\"bundleID\":" + jsonString(app.bundleID) +
                ",\"appName\":" + jsonString(app.name) + ",\"seconds\":" + number(app.seconds) +
                ",\"sessions\":" + std::to_string(app.sessions) + "}";
    }
    json += "],\"days\":[";
    for (std::size_t i = 0; i < report.days.size(); ++i)
        json += std::string(i ? "," : "") + "{\"date\":\"" +
                report.days[i].day.toString(Qt::ISODate).toStdString() +
                "\",\"seconds\":" + number(report.days[i].seconds) + "}";
    json += "],\"hours\":[";
    // Hours are bare numbers, so only the position in the array tells which one a figure belongs
    // to.
    for (std::size_t h = 0; h < report.hours.size(); ++h)
        json += std::string(h ? "," : "") + number(report.hours[h]);
    return json + "]}";
}

std::string Exports::sessionsOpening(const DateRange& range)
{
    return "{" + rangeFields(range) + ",\"sessions\":[";
}

std::string Exports::sessionJson(const SessionRow& row, bool first)
{
    return std::string(first ? "" : ",") + "{\"id\":" + std::to_string(row.id) +
           ",\"bundleID\":" + jsonString(row.bundleID) + ",\"appName\":" + jsonString(row.appName) +
           ",\"start\":\"" + LocalCalendar::isoLocal(StoredText::instant(row.startTime)) +
           "\",\"end\":\"" + endOf(row) + "\",\"seconds\":" + number(row.duration) + "}";
}

std::string Exports::sessionsClosing()
{
    // Ends the array and the object that sessionsOpening began.
    return "]}\n";
}

std::string Exports::csvHeader()
{
    // The byte-order mark tells a spreadsheet the file is UTF-8, so Chinese
    // application names open intact instead of as another code page.
    return "\xEF\xBB\xBFid,bundleID,appName,start,end,seconds\r\n";
}

std::string Exports::csvLine(const SessionRow& row)
{
    // The columns must stay in the order in which csvHeader names them.
    return std::to_string(row.id) + "," + csvCell(row.bundleID) + "," + csvCell(row.appName) + "," +
           LocalCalendar::isoLocal(StoredText::instant(row.startTime)) + "," + endOf(row) + "," +
           number(row.duration) + "\r\n";
}
