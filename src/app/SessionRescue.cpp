#include "app/SessionRescue.h"

#include "store/StoredTime.h"
#include "tracking/AppTracker.h"

#include <chrono>
#include <cstdlib>
#include <sqlite3.h>
#include <string>

namespace {

// A copy of the open session in plain types, kept current on every open and
// close, so that the exit hook needs nothing of Qt.
struct OpenSession {
    bool open = false;
    std::string bundleID;
    std::string appName;
    TimePoint start;
    std::chrono::steady_clock::time_point steadyStart;
};

OpenSession g_session;
// The tracker's steady clock: the length is measured as the tracker does, so
// a wall-clock jump before the exit neither inflates nor drops the session.
AppTracker::SteadyClock g_steady;
std::string g_databasePath;
bool g_hookInstalled = false;

void store(const OpenSession& session)
{
    const auto length = g_steady() - session.steadyStart;
    const double elapsed = std::chrono::duration<double>(length).count();
    if (elapsed < 1.0)
        return;
    const TimePoint end = session.start + std::chrono::duration_cast<TimePoint::duration>(length);
    char startText[24];
    char endText[24];
    StoredTime::formatTo(session.start, startText);
    StoredTime::formatTo(end, endText);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* insert = nullptr;
        const char* sql = "INSERT INTO \"app_sessions\" (\"id\", \"bundleID\", \"appName\", "
                          "\"startTime\", \"endTime\", \"duration\") VALUES (?,?,?,?,?,?)";
        if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) == SQLITE_OK) {
            sqlite3_bind_null(insert, 1);
            sqlite3_bind_text(insert, 2, session.bundleID.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, session.appName.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, startText, 23, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, endText, 23, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 6, elapsed);
            sqlite3_step(insert);
        }
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
}

void atExit()
{
    SessionRescue::rescueNow();
}

} // namespace

SessionRescue::SessionRescue(AppTracker& tracker, const QString& databasePath, QObject* parent)
    : QObject(parent), m_tracker(tracker)
{
    g_databasePath = databasePath.toStdString();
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
    g_session = {true, session->bundleID.toStdString(), session->appName.toStdString(),
                 session->startTime, *m_tracker.sessionStartSteady()};
}

void SessionRescue::rescueNow()
{
    if (!g_session.open)
        return;
    g_session.open = false; // never twice
    store(g_session);
}
