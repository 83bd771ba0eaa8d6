#include "store/SessionWriter.h"

#include "store/MigrationRunner.h"
#include "store/PendingFile.h"
#include "store/Schema.h"
#include "store/SessionSql.h"
#include "store/StoreLog.h"

#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono;
using SteadyClock = steady_clock;

namespace {

// A lock held this long is worth telling the user about; shorter ones are
// the ordinary life of a file that other programs read.
constexpr auto lockPatience = seconds(5);
// SQLite's own wait for a lock stays short, so a stop is never held up long.
constexpr int busyTimeoutMs = 100;

int execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string problemText(int code, const std::string& path)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "the database is locked by another program";
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_IOERR:
        return "the disk reports an error";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return path + " is not a usable database";
    default:
        return "cannot write " + path + " (" + sqlite3_errstr(code) + ")";
    }
}

} // namespace

SessionWriter::SessionWriter(std::string path, std::string pendingPath, WriteQueue& queue,
                             ProblemSink sink, RepairSink repaired)
    : m_path(std::move(path)), m_pendingPath(std::move(pendingPath)), m_queue(queue),
      m_sink(std::move(sink)), m_repaired(std::move(repaired))
{
    m_thread = std::thread([this] { run(); });
}

SessionWriter::~SessionWriter()
{
    stop(SteadyClock::now());
}

std::size_t SessionWriter::stop(Deadline deadline)
{
    if (m_thread.joinable()) {
        m_stopDeadline = deadline.time_since_epoch().count();
        m_stopping = true;
        m_queue.wake();
        m_thread.join();
    }
    return m_queue.size();
}

bool SessionWriter::stopDue() const
{
    // The file is tried once even by a store that is closed at once: it is
    // what creates the file on first use.
    return m_stopping && m_triedOpening &&
           (m_queue.size() == 0 || SteadyClock::now().time_since_epoch().count() >= m_stopDeadline);
}

// One pass per step: open the file when there is no connection, else take
// the next batch, open the file afresh when it was replaced, write the batch;
// a failure waits before the next try.
void SessionWriter::run()
{
    takePendingFile();
    while (!stopDue()) {
        if (!m_db) {
            if (!openDatabase())
                waitBeforeRetry(m_openTrouble);
            continue;
        }
        const std::vector<SessionRecord> batch = takeBatch();
        if (batch.empty()) {
            if (m_stopping)
                break;
            m_queue.waitForWork(SteadyClock::now() + seconds(30));
            continue;
        }
        if (reopenIfReplaced())
            continue;
        const Trouble trouble = writeBatch(batch);
        if (trouble != Trouble::none && trouble != Trouble::entry)
            waitBeforeRetry(trouble);
    }
    close();
}

std::vector<SessionRecord> SessionWriter::takeBatch() const
{
    return m_queue.front(m_batchLimit);
}

bool SessionWriter::reopenIfReplaced()
{
    if (!fileWasReplaced())
        return false;
    qCInfo(chronvelStore, "%s was moved or deleted; opening it afresh", m_path.c_str());
    close();
    return true;
}

// Writes the batch and settles what the result asks for: the batch leaves
// the queue once committed; a session the file refuses is looked for alone
// and dropped; any other trouble leaves the batch queued for a retry.
SessionWriter::Trouble SessionWriter::writeBatch(const std::vector<SessionRecord>& batch)
{
    const int code = commitBatch(batch);
    const Trouble trouble = classify(code);
    if (trouble == Trouble::none) {
        committed(batch.back().sequence);
        m_batchLimit = 256;
        report(Trouble::none, {});
        return trouble;
    }
    if (trouble == Trouble::entry) {
        // Find the one session the file refuses, then let it go alone.
        if (batch.size() > 1) {
            m_batchLimit = 1;
            return trouble;
        }
        qCWarning(chronvelStore, "dropped a session the database refuses: %s",
                  sqlite3_errstr(code));
        committed(batch.front().sequence);
        return trouble;
    }
    // A moved or deleted file answers "read-only"; a table dropped under us
    // answers a plain error: both want the file opened anew.
    if (trouble != Trouble::lock && (code & 0xff) != SQLITE_FULL)
        close();
    report(trouble, problemText(code, m_path));
    return trouble;
}

// Sleeps until the next try is due (a stop cuts the wait short at its
// deadline) or the queue is woken.
void SessionWriter::waitBeforeRetry(Trouble trouble)
{
    auto deadline = SteadyClock::now() + nextDelay(trouble);
    if (m_stopping)
        deadline = std::min(deadline, Deadline(SteadyClock::duration(m_stopDeadline)));
    m_queue.sleepUntil(deadline);
}

bool SessionWriter::openDatabase()
{
    std::error_code ignored; // a failure here shows when the file is opened
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ignored);
    try {
        auto db = std::make_unique<SQLite::Database>(
            m_path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, busyTimeoutMs);
        sqlite3_extended_result_codes(db->getHandle(), 1);
        db->exec("PRAGMA foreign_keys = ON");
        db->exec("PRAGMA synchronous = FULL");
        MigrationRunner runner(Schema::bookkeepingTable);
        Schema::registerMigrations(runner);
        runner.migrate(*db);
        const Schema::Repair repair =
            Schema::checkSessionsTable(*db, std::chrono::system_clock::now());
        if (repair.kind == Schema::Repair::Kind::setAside)
            qCWarning(chronvelStore,
                      "the sessions table had the wrong shape: kept as %s, a new one made",
                      repair.setAsideName.c_str());
        else if (repair.kind == Schema::Repair::Kind::madeAgain)
            qCWarning(chronvelStore, "the sessions table was missing: made again");
        if (repair.kind != Schema::Repair::Kind::none && m_repaired)
            m_repaired(repair);
        struct stat info = {};
        if (::stat(m_path.c_str(), &info) != 0)
            throw SQLite::Exception("the file changed while it was opened", SQLITE_BUSY);
        m_device = info.st_dev;
        m_inode = info.st_ino;
        m_db = std::move(db);
        m_open = true;
        m_openTrouble = Trouble::none;
    } catch (const SQLite::Exception& error) {
        const int code = error.getExtendedErrorCode();
        m_openTrouble = classify(code);
        if (m_openTrouble == Trouble::entry || m_openTrouble == Trouble::none)
            m_openTrouble = Trouble::transient;
        report(m_openTrouble, problemText(code, m_path));
    }
    m_triedOpening = true;
    return m_db != nullptr;
}

void SessionWriter::close()
{
    m_db.reset();
    m_open = false;
}

// Takes in what the last stop could not store (see PendingFile), ahead of
// anything saved since the start; the file itself goes once they are
// committed, so a crash before that loses none of them.
void SessionWriter::takePendingFile()
{
    if (m_pendingPath.empty())
        return;
    bool unreadable = false;
    const std::vector<PendingFile::Entry> entries = PendingFile::read(m_pendingPath, &unreadable);
    if (unreadable)
        qCWarning(chronvelStore, "%s cannot be read; it is left as it is", m_pendingPath.c_str());
    for (const PendingFile::Entry& entry : entries) {
        SessionRecord session = entry.session;
        session.key = m_queue.assignKey(std::nullopt);
        if (entry.row > 0)
            m_queue.setRow(session.key, entry.row);
        m_queue.push(std::move(session), &m_pendingThrough);
    }
    if (entries.empty())
        return;
    qCInfo(chronvelStore, "%zu sessions kept by the last stop are being stored", entries.size());
}

// The file goes before the queue empties, so that a flush() that returns
// finds it gone.
void SessionWriter::committed(std::uint64_t through)
{
    if (m_pendingThrough != 0 && through >= m_pendingThrough) {
        m_pendingThrough = 0;
        ::unlink(m_pendingPath.c_str());
    }
    m_queue.removeThrough(through);
}

// Each session goes to the row its key's first insert made, while that row
// is still the session's; the row a new insert gets is recorded at once,
// before the COMMIT, so that a retry after a COMMIT reported as failed finds
// it (and a rolled-back one, being gone, is simply inserted again).
int SessionWriter::commitBatch(const std::vector<SessionRecord>& batch)
{
    sqlite3* db = m_db->getHandle();
    int rc = execute(db, "BEGIN DEFERRED TRANSACTION");
    for (std::size_t i = 0; rc == SQLITE_OK && i < batch.size(); ++i) {
        const SessionRecord& session = batch[i];
        std::int64_t row = m_queue.rowOf(session.key);
        if (session.remove) {
            rc = SessionSql::remove(db, row, session);
        } else {
            const std::int64_t before = row;
            rc = SessionSql::store(db, row, session);
            if (row != before)
                m_queue.setRow(session.key, row);
        }
    }
    if (rc == SQLITE_OK)
        rc = execute(db, "COMMIT TRANSACTION");
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(db);
        if (!sqlite3_get_autocommit(db))
            execute(db, "ROLLBACK TRANSACTION");
    }
    return rc;
}

bool SessionWriter::fileWasReplaced() const
{
    struct stat info = {};
    return ::stat(m_path.c_str(), &info) != 0 || info.st_dev != m_device || info.st_ino != m_inode;
}

SessionWriter::Trouble SessionWriter::classify(int code)
{
    switch (code & 0xff) {
    case SQLITE_OK:
        return Trouble::none;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Trouble::lock;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Trouble::unusable;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return Trouble::entry;
    default: // full, I/O, read-only, cannot open, a table gone: all can pass
        return Trouble::transient;
    }
}

void SessionWriter::report(Trouble trouble, const std::string& problem)
{
    const auto now = SteadyClock::now();
    if (trouble == Trouble::none) {
        m_troubleSince = {};
        m_delay = {};
    } else if (m_troubleSince == SteadyClock::time_point{}) {
        m_troubleSince = now;
    }
    if (trouble == Trouble::lock && now - m_troubleSince < lockPatience)
        return;
    if (problem != m_problem) {
        m_problem = problem;
        m_sink(problem);
    }
}

milliseconds SessionWriter::nextDelay(Trouble trouble)
{
    // Locks come and go in milliseconds and a reader that stops must see the
    // queue drain within a second; a full disk or a bad file changes slowly.
    const milliseconds cap = trouble == Trouble::lock       ? milliseconds(200)
                             : trouble == Trouble::unusable ? milliseconds(10000)
                                                            : milliseconds(2000);
    m_delay = std::clamp(m_delay * 2, milliseconds(10), cap);
    return m_delay;
}
