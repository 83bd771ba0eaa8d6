#pragma once

#include "store/AppSession.h"
#include "store/AppUsageSummary.h"
#include "store/Schema.h"
#include "store/SessionRecord.h"
#include "store/StoreNotice.h"
#include "store/StoredTime.h"
#include "store/WriteQueue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class SessionWriter;
class TodayReader;
class TodayWorker;

// The usage database: stores sessions and answers today's totals per
// application. Saving only queues the session: a writer thread with its own
// connection stores it, retrying through locks, a full disk or a moved file,
// so the caller never waits on the disk. Neither operation reports a failure
// to its caller; when sessions cannot be written, savingProblem() says why.
// A file that can never be a database is left as it is.
//
// Row ids are SQLite's: a session's first save is inserted and the id SQLite
// gave it is kept; later saves update that row only while it still holds the
// session (same bundleID and startTime), so rows written by other programs
// are never touched. What a stop cannot store within its bound is kept in
// the pending file beside the database and stored by the next start.
class DataStore final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<TimePoint()>;
    using SteadyPoint = std::chrono::steady_clock::time_point;
    using SteadyClock = std::function<SteadyPoint()>;

    // Opens (creating it and its directory when missing) the file at path on
    // the writer thread and brings its schema up to date there.
    explicit DataStore(QString path, Clock clock = {}, QObject* parent = nullptr);
    ~DataStore() override; // close() with the usual bound
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // "Chronvel/data.db" under the user's data directory; stops the program
    // when there is no such directory.
    static QString defaultPath();

    // Queues the session and sets its id to the store's handle for its row
    // (saving the same record again updates that row; an id this store did
    // not give out is replaced by a new handle). The handle is not the row
    // id, which SQLite chooses when the row is first written. Never blocks on
    // the disk.
    void saveSession(AppSession& session);
    // Queues the deletion of the row an earlier save of the session made (a
    // session cut back to under a second after a checkpoint stored it) and
    // clears its id. Nothing happens to a row that is no longer the
    // session's, or for a session never saved.
    void removeSession(AppSession& session);

    // The session open now. The store keeps it in plain data from its
    // opening to its close, with the handle of the row its checkpoints
    // write, so that a caller never deals in rows and the exit path can
    // close it when Qt may be gone.
    //
    // Opens `session` (as the tracker opens it: no id, no end), begun at
    // `start` on `steady`, the clock its length is measured on. A session
    // still open is forgotten unstored: the caller closes it first.
    void openSession(const AppSession& session, SteadyPoint start, SteadyClock steady);
    // Stores the open session as it stands at `at`, ended there: a row the
    // first time, then an update of that row. Sets session.id (the caller's
    // copy of the open session) to the store's handle for that row, as
    // saveSession() does; the open session itself keeps no end.
    void checkpointSession(AppSession& session, SteadyPoint at);
    // Ends the open session at `end`: stored when it lasted at least one
    // second (on its checkpoint's row when it has one); otherwise that row,
    // if any, is deleted. Nothing is open afterwards.
    void closeSession(SteadyPoint end);

    // Makes this store the one the exit hook closes; the hook is installed
    // once per process and this store's destructor takes it back. When the
    // X server goes away, Qt ends the process with exit() from inside the
    // event loop: no destructor runs, and the hook does closeForExit().
    void closeAtExit();
    // The exit path's first half, callable directly: closes the open
    // session as of now on its clock, cut at each local midnight it ran past
    // as the tracker cuts it (its tick may not have come since), once; then
    // waits (at most the bound) until the queue is written.
    void closeOpenSessionAndDrain(std::chrono::milliseconds bound = std::chrono::seconds(3));
    // All the exit hook does: closeOpenSessionAndDrain(), then close()
    // within what is left of the same bound, so that what a lock still holds
    // back is kept in the pending file for the next start.
    void closeForExit(std::chrono::milliseconds bound = std::chrono::seconds(3));

    // Today's totals, queued sessions included; the last good list when the
    // file cannot be read right now. Each queued session counts once, in
    // place of its row when that row is in the file.
    QList<AppUsageSummary> todayUsage() const;
    // The same with a session that is still open counted as if saved now
    // (in place of its checkpoint's row or queued save, never beside it).
    QList<AppUsageSummary> todayUsage(const AppSession& open) const;
    // Today's totals as todayUsage() gives them, but read on a thread of its
    // own, with the open session (when there is one) left out altogether:
    // neither its checkpoint's row nor its queued saves count, so the caller
    // adds its current length. `done` runs on the store's thread. A request
    // made before the previous one started replaces it, whose `done` is then
    // never called. The GUI thread asks this way: it never waits on the file.
    void readToday(const std::optional<AppSession>& open,
                   std::function<void(QList<AppUsageSummary>)> done);

    // Empty while sessions are being written; otherwise why they are not.
    QString savingProblem() const;
    // What opening the file repaired (see StoreNotice); set once, when it
    // happened in this run, and kept for the run.
    StoreNotice notice() const;
    // The file a stop keeps unstored sessions in for the next start:
    // "pending-sessions.json" beside "data.db", or "<file name>.pending-
    // sessions.json" beside a database of another name.
    const QString& pendingPath() const { return m_pendingPath; }
    bool isOpen() const;
    const QString& path() const { return m_path; }
    std::size_t pendingCount() const { return m_queue.size(); }

    // Waits until the writer has tried the file once and the queue is empty;
    // false when the timeout passed first.
    bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The same wait on a thread of its own; `done` then runs on the store's
    // thread. The caller never waits on the disk (before a sleep, the delay
    // lock is let go in `done`).
    void flushThen(std::chrono::milliseconds timeout, std::function<void()> done);
    // Waits at most the timeout for the queue to be written, leaving the
    // writer running (the exit hook: the process ends with it); what is left
    // is counted on standard error. Returns that count.
    std::size_t drain(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Writes what is queued for at most the timeout, then stops the writer;
    // what could not be written is kept in the pending file (0600) for the
    // next start, or, when even that fails, counted on standard error as
    // lost. Returns how many sessions were not written to the database.
    // Later saves stay queued and are lost with the process.
    std::size_t close(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // The query behind todayUsage() when the file has its startTime index,
    // with one argument: the start of today as stored time text.
    static const char* const todayQuery;

signals:
    // savingProblem() changed; emitted on the thread that owns the store.
    void savingProblemChanged();
    // notice() changed; emitted on the thread that owns the store.
    void noticeChanged();

private:
    void setProblem(const std::string& problem);
    void setNotice(const Schema::Repair& repair);
    // The open session in plain data (see openSession()).
    struct OpenSession {
        std::int64_t key = 0; // the handle of its row, once a checkpoint queued it
        std::string bundleID;
        std::string appName;
        TimePoint start;
        SteadyPoint steadyStart;
        SteadyClock steady;
    };
    static SessionRecord recordOf(const OpenSession& open, SteadyPoint end);
    void push(SessionRecord session);
    void keepPending();
    void awaitFirstTry() const;

    QString m_path;
    QString m_pendingPath;
    Clock m_clock;
    WriteQueue m_queue;
    std::unique_ptr<SessionWriter> m_writer;
    std::unique_ptr<TodayReader> m_reader;
    mutable std::mutex m_readerMutex; // todayUsage() from any thread
    std::unique_ptr<TodayWorker> m_todayWorker;
    mutable std::mutex m_problemMutex;
    QString m_problem;
    StoreNotice m_notice;
    std::size_t m_dropped = 0;
    bool m_closed = false;
    std::thread m_flushWaiter;
    std::optional<OpenSession> m_open;
    std::chrono::steady_clock::time_point m_firstTryDeadline;
};
