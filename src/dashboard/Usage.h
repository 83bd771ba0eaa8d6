#pragma once

#include "dashboard/DayTotals.h"
#include "dashboard/SessionSource.h"
#include "dashboard/UsageReport.h"

#include <functional>
#include <mutex>
#include <string>

// The dashboard's view of the data file, shared by the server's threads. Each
// question first tops up the per-day totals by id, then answers from them;
// only a day's timeline and an application's session list read rows.
class Usage final {
public:
    explicit Usage(std::string path);

    // Totals, per-day and per-hour figures for the range; with the timeline,
    // also every session that started on the (single) day.
    UsageReport summary(const DateRange& range, bool withTimeline);
    // One application over the range: its totals per day and its newest
    // sessions, at most sessionLimit.
    UsageReport application(const DateRange& range, const std::string& bundleID, int sessionLimit);
    // Every session that started in the range, optionally of one application,
    // in time order. Read day by day on a connection of its own, so a long
    // export neither blocks the pages nor holds the file for long.
    void forEachSession(const DateRange& range, const std::string* bundleID,
                        const std::function<void(const SessionRow&)>& visit) const;

    const std::string& path() const { return m_path; }

private:
    void refresh(UsageReport& report);
    void fillTotals(UsageReport& report) const;

    std::string m_path;
    std::mutex m_mutex;
    SessionSource m_source;
    DayTotals m_totals;
};
