#include "app/SessionRescue.h"

#include "store/DataStore.h"
#include "store/StoredText.h"
#include "tracking/AppTracker.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// A copy of the open session in plain types, kept current on every open and
// close, so that the exit hook needs nothing of Qt.
struct OpenSession {
    bool open = false;
    std::int64_t id = 0; // the store's handle for its row, once a checkpoint saved it
    std::string bundleID;
    std::string appName;
    TimePoint start;
    std::chrono::steady_clock::time_point steadyStart;
};

OpenSession g_session;
DataStore* g_store = nullptr;
// The tracker's steady clock: the length is measured as the tracker does, so
// a wall-clock jump before the exit neither inflates nor drops the session.
AppTracker::SteadyClock g_steady;
bool g_hookInstalled = false;

// Queues the part of the session that ends at `end` (a deletion of its
// checkpoint's row when under a second); the store's statements do the writing.
void storePart(const OpenSession& session, std::chrono::steady_clock::time_point end)
{
    const auto length = end - session.steadyStart;
    const double elapsed = std::chrono::duration<double>(length).count();
    const TimePoint wallEnd =
        session.start + std::chrono::duration_cast<TimePoint::duration>(length);
    if (elapsed >= 1.0)
        g_store->enqueue(
            {session.id, session.bundleID, session.appName, session.start, wallEnd, elapsed, 0});
    else if (session.id != 0)
        g_store->enqueue({session.id, session.bundleID, session.appName, session.start, wallEnd,
                          elapsed, 0, true});
}

// Queues the open session, ended now, cut at each local midnight it ran
// past as the tracker cuts it (the tick may not have come since).
void store(OpenSession session)
{
    if (!g_store)
        return;
    const auto now = g_steady();
    for (;;) {
        const TimePoint midnight =
            StoredTime::startOfDay(StoredTime::startOfDay(session.start) + std::chrono::hours(30));
        const auto toMidnight = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            midnight - session.start);
        if (now - session.steadyStart < toMidnight)
            break;
        const auto at = session.steadyStart + toMidnight;
        storePart(session, at);
        session = {true, 0, session.bundleID, session.appName, midnight, at};
    }
    storePart(session, now);
}

void atExit()
{
    SessionRescue::finish();
}

} // namespace

SessionRescue::SessionRescue(AppTracker& tracker, DataStore& store, QObject* parent)
    : QObject(parent), m_tracker(tracker)
{
    g_store = &store;
    g_steady = m_tracker.steadyClock();
    connect(&m_tracker, &AppTracker::sessionChanged, this, &SessionRescue::snapshot);
    snapshot();
    if (!g_hookInstalled) {
        g_hookInstalled = true;
        std::atexit(atExit);
    }
}

SessionRescue::~SessionRescue()
{
    g_session.open = false;
    g_store = nullptr;
}

void SessionRescue::snapshot()
{
    // A session cut by an absence is closed here, so the hook never stores
    // time that ran through the absence.
    const std::optional<AppSession>& session = m_tracker.currentSession();
    if (!session || !m_tracker.sessionStartSteady()) {
        g_session.open = false;
        return;
    }
    g_session = {true,
                 session->id.value_or(0),
                 StoredText::cleanName(session->bundleID).toStdString(),
                 StoredText::cleanName(session->appName).toStdString(),
                 session->startTime,
                 *m_tracker.sessionStartSteady()};
}

void SessionRescue::rescueNow(std::chrono::milliseconds bound)
{
    if (g_session.open) {
        g_session.open = false; // never twice
        store(g_session);
    }
    // Whatever is queued is written, with the same bound as an orderly stop.
    if (g_store)
        g_store->drain(bound);
}

void SessionRescue::finish(std::chrono::milliseconds bound)
{
    const auto start = std::chrono::steady_clock::now();
    rescueNow(bound);
    // One bound for the whole stop, as an orderly quit has; what is still
    // queued then goes to the pending file.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (g_store)
        g_store->close(std::max(bound - spent, std::chrono::milliseconds(0)));
}
