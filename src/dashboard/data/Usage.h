#pragma once

#include "dashboard/data/DayTotals.h"
#include "dashboard/data/SessionSource.h"
#include "dashboard/data/TotalsSync.h"
#include "dashboard/data/UsageReport.h"

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The dashboard's view of the data file, shared by the server's threads. A
// day is answered from its own rows; longer ranges first top up the per-day
// totals by id, then answer from them. Rows are read on connections taken
// from a small pool, so a page never waits for another page's read.
class Usage final {
public:
    explicit Usage(std::string path);
    ~Usage();
    Usage(const Usage&) = delete;
    Usage& operator=(const Usage&) = delete;

    // Counts the whole history on a thread of its own, once, right after
    // start, so the first long range finds the totals ready.
    void buildInBackground();

    // Totals, per-day and per-hour figures for the range; with the timeline,
    // also every session that started on the (single) day.
    UsageReport summary(const DateRange& range, bool withTimeline);
    // One application over the range: its totals per day and its newest
    // sessions, at most sessionLimit.
    UsageReport application(const DateRange& range, const std::string& bundleID, int sessionLimit);
    // Every session that started in the range, optionally of one application,
    // in time order. Read a day at a time, each day's rows in memory before
    // visit sees them, so no read stays open while a slow client is sent to.
    // False when a writer held the file too long (rows may have been left out).
    bool forEachSession(const DateRange& range, const std::string* bundleID,
                        const std::function<void(const SessionRow&)>& visit);
    // False while a writer holds the file past the wait.
    bool readable();

    const std::string& path() const { return m_path; }

private:
    void refresh(UsageReport& report);
    // The last good answer for a day when this one could not be read.
    void keepOrRecall(UsageReport& report);
    void fillTotals(UsageReport& report) const;
    UsageReport day(const DateRange& range, bool withTimeline);
    std::unique_ptr<SessionSource> takeSource();
    void giveBack(std::unique_ptr<SessionSource> source);

    std::string m_path;
    std::mutex m_mutex; // the totals and m_source
    SessionSource m_source;
    DayTotals m_totals;
    TotalsSync m_sync{m_totals};
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<SessionSource>> m_pool;
    std::thread m_builder;
    std::mutex m_daysMutex;
    std::list<UsageReport> m_goodDays; // the newest first, a few
};
