#pragma once

#include "store/Schema.h"
#include "store/WriteQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace SQLite {
class Database;
}

// The store's writer thread and its own connection. First takes in what a
// stop left in the pending file beside the database; then opens the file
// (creating and migrating it, and checking the sessions table's shape) and
// writes queued sessions in order, a batch per transaction. A lock, a busy
// file, a full disk or an I/O error leaves the sessions queued and is retried
// with backoff; a file that was moved or deleted is opened afresh at its
// path; a file that is no database is never written to. The journal and sync
// settings stay SQLite's defaults (rollback journal, synchronous=FULL).
class SessionWriter final {
public:
    using Deadline = WriteQueue::Deadline;
    // Called from the writer thread with what stops writing, or an empty
    // text once writing works again; only on a change.
    using ProblemSink = std::function<void(const std::string& problem)>;
    // Called from the writer thread when opening the file repaired its
    // sessions table.
    using RepairSink = std::function<void(const Schema::Repair& repair)>;

    SessionWriter(std::string path, std::string pendingPath, WriteQueue& queue, ProblemSink sink,
                  RepairSink repaired = {});
    ~SessionWriter();
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    // Writes what is queued until the deadline, then ends the thread; returns
    // how many sessions are still queued. Safe to call more than once.
    std::size_t stop(Deadline deadline);

    bool isOpen() const { return m_open; }
    bool hasTriedOpening() const { return m_triedOpening; }

private:
    enum class Trouble { none, lock, transient, unusable, entry };
    // The writer thread's loop, in the steps below.
    void run();
    void takePendingFile();
    // Opens (creating and migrating) the file; false, with the trouble kept
    // in m_openTrouble and reported, when it cannot be opened now.
    bool openDatabase();
    void close();
    // Up to m_batchLimit sessions from the front of the queue.
    std::vector<SessionRecord> takeBatch() const;
    // Closes the connection when the file at the path is no longer the one
    // it opened; true then.
    bool reopenIfReplaced();
    // Writes one batch and settles its result; returns the trouble met.
    Trouble writeBatch(const std::vector<SessionRecord>& batch);
    // One transaction for the batch; SQLite's result code.
    int commitBatch(const std::vector<SessionRecord>& batch);
    void waitBeforeRetry(Trouble trouble);
    void committed(std::uint64_t through);
    bool fileWasReplaced() const;
    static Trouble classify(int code);
    void report(Trouble trouble, const std::string& detail);
    std::chrono::milliseconds nextDelay(Trouble trouble);
    bool stopDue() const;

    std::string m_path;
    std::string m_pendingPath;
    WriteQueue& m_queue;
    ProblemSink m_sink;
    RepairSink m_repaired;
    std::unique_ptr<SQLite::Database> m_db;
    unsigned long m_device = 0;
    unsigned long m_inode = 0;
    std::size_t m_batchLimit = 256;
    std::chrono::milliseconds m_delay{0};
    std::chrono::steady_clock::time_point m_troubleSince{};
    std::string m_problem;
    Trouble m_openTrouble = Trouble::none;
    // The last of the sessions taken from the pending file; the file goes
    // once it is committed (0: nothing taken).
    std::uint64_t m_pendingThrough = 0;
    std::atomic<bool> m_open = false;
    std::atomic<bool> m_triedOpening = false;
    std::atomic<bool> m_stopping = false;
    std::atomic<std::int64_t> m_stopDeadline = 0; // steady ticks
    std::thread m_thread;
};
