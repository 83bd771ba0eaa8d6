#include "store/DataStore.h"

#include "store/PendingFile.h"
#include "store/SessionWriter.h"
#include "store/StoreLog.h"
#include "store/StoredText.h"
#include "store/TodayReader.h"
#include "store/TodayWorker.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

const char* const DataStore::todayQuery = TodayReader::hintedQuery;

namespace {

// The store the exit hook closes; set by closeAtExit(), taken back by that
// store's destructor.
std::atomic<DataStore*> g_exitStore = nullptr;

void closeStoreAtExit()
{
    if (DataStore* store = g_exitStore.load())
        store->closeForExit();
}

} // namespace

DataStore::DataStore(QString path, Clock clock, QObject* parent)
    : QObject(parent), m_path(std::move(path)),
      m_pendingPath(QString::fromStdString(PendingFile::pathFor(m_path.toStdString()))),
      m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
    m_reader = std::make_unique<TodayReader>(m_path.toStdString());
    m_writer = std::make_unique<SessionWriter>(
        m_path.toStdString(), m_pendingPath.toStdString(), m_queue,
        [this](const std::string& problem) { setProblem(problem); },
        [this](const Schema::Repair& repair) { setNotice(repair); });
    m_firstTryDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    m_todayWorker = std::make_unique<TodayWorker>(m_path.toStdString(), m_queue);
}

DataStore::~DataStore()
{
    // An open session left here is never stored: the exit hook no longer
    // runs for this store.
    DataStore* self = this;
    g_exitStore.compare_exchange_strong(self, nullptr);
    m_todayWorker.reset();
    close();
    if (m_flushWaiter.joinable())
        m_flushWaiter.join();
}

QString DataStore::defaultPath()
{
    const QStringList roots =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (roots.isEmpty() || roots.first().isEmpty())
        qFatal("Cannot find Application Support directory");
    return QDir(roots.first()).filePath(QStringLiteral("Chronvel/data.db"));
}

// Asked before the first try at the file was made, isOpen() waits for it (at
// most 2 s: a lock makes the try give up within SQLite's short busy wait).
// Saves never wait: row ids are SQLite's, so nothing needs the file first.
void DataStore::awaitFirstTry() const
{
    while (!m_writer->hasTriedOpening() && std::chrono::steady_clock::now() < m_firstTryDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {

SessionRecord pendingOf(const AppSession& session, std::int64_t key)
{
    SessionRecord pending;
    pending.key = key;
    pending.bundleID = StoredText::cleanName(session.bundleID).toStdString();
    pending.appName = StoredText::cleanName(session.appName).toStdString();
    pending.startTime = session.startTime;
    pending.endTime = session.endTime;
    pending.duration = session.duration;
    return pending;
}

} // namespace

void DataStore::saveSession(AppSession& session)
{
    SessionRecord pending = pendingOf(session, m_queue.assignKey(session.id));
    session.id = pending.key;
    push(std::move(pending));
}

void DataStore::removeSession(AppSession& session)
{
    const std::optional<std::int64_t> key = session.id;
    session.id.reset();
    if (!key || !m_queue.isKey(*key))
        return;
    SessionRecord pending = pendingOf(session, *key);
    pending.remove = true;
    push(std::move(pending));
}

SessionRecord DataStore::recordOf(const OpenSession& open, SteadyPoint end)
{
    // The stamps are the wall start plus the steady length, whatever the
    // wall clock did meanwhile.
    const auto length = end - open.steadyStart;
    SessionRecord record;
    record.key = open.key;
    record.bundleID = open.bundleID;
    record.appName = open.appName;
    record.startTime = open.start;
    record.endTime = open.start + std::chrono::duration_cast<TimePoint::duration>(length);
    record.duration = std::chrono::duration<double>(length).count();
    return record;
}

void DataStore::openSession(const AppSession& session, SteadyPoint start, SteadyClock steady)
{
    m_open = OpenSession{0,
                         StoredText::cleanName(session.bundleID).toStdString(),
                         StoredText::cleanName(session.appName).toStdString(),
                         session.startTime,
                         start,
                         std::move(steady)};
}

void DataStore::checkpointSession(AppSession& session, SteadyPoint at)
{
    if (!m_open)
        return;
    SessionRecord record = recordOf(*m_open, at);
    record.key = m_queue.assignKey(m_open->key > 0 ? std::optional(m_open->key) : std::nullopt);
    m_open->key = record.key;
    session.id = record.key;
    push(std::move(record));
}

// Plain C++ only: this also runs from the exit hook.
void DataStore::closeSession(SteadyPoint end)
{
    if (!m_open)
        return;
    const OpenSession open = std::move(*m_open);
    m_open.reset();
    SessionRecord record = recordOf(open, end);
    if (record.duration >= 1.0) {
        record.key = m_queue.assignKey(open.key > 0 ? std::optional(open.key) : std::nullopt);
        push(std::move(record));
    } else if (open.key > 0 && m_queue.isKey(open.key)) {
        // Cut back to under a second after a checkpoint stored it: the row
        // goes. A deletion needs only the row's identity.
        record.endTime.reset();
        record.duration = 0;
        record.remove = true;
        push(std::move(record));
    }
}

void DataStore::closeOpenSessionAndDrain(std::chrono::milliseconds bound)
{
    if (m_open) {
        const SteadyPoint now = m_open->steady();
        for (;;) {
            // The first local midnight after the start, in the zone in force
            // (a day is 23 to 25 hours long).
            const TimePoint midnight = StoredTime::startOfDay(
                StoredTime::startOfDay(m_open->start) + std::chrono::hours(30));
            const auto toMidnight =
                std::chrono::duration_cast<SteadyPoint::duration>(midnight - m_open->start);
            if (now - m_open->steadyStart < toMidnight)
                break;
            const SteadyPoint at = m_open->steadyStart + toMidnight;
            OpenSession next{0, m_open->bundleID, m_open->appName, midnight, at, m_open->steady};
            closeSession(at);
            m_open = std::move(next);
        }
        closeSession(now);
    }
    // Whatever is queued is written, with the same bound as an orderly stop.
    drain(bound);
}

void DataStore::closeForExit(std::chrono::milliseconds bound)
{
    const auto start = std::chrono::steady_clock::now();
    closeOpenSessionAndDrain(bound);
    // One bound for the whole stop, as an orderly quit has; what is still
    // queued then goes to the pending file.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    close(std::max(bound - spent, std::chrono::milliseconds(0)));
}

void DataStore::closeAtExit()
{
    g_exitStore = this;
    static std::once_flag installed;
    std::call_once(installed, [] { std::atexit(closeStoreAtExit); });
}

void DataStore::push(SessionRecord session)
{
    const std::size_t dropped = m_queue.push(std::move(session));
    if (dropped == 0)
        return;
    // Said at the first drop and at every tenfold after it, not per session.
    const std::size_t before = m_dropped;
    m_dropped += dropped;
    for (std::size_t mark = 1; mark <= m_dropped; mark *= 10) {
        if (mark > before) {
            qCWarning(chronvelStore, "the write queue is full: %zu oldest sessions dropped",
                      m_dropped);
            break;
        }
    }
}

QList<AppUsageSummary> DataStore::todayUsage() const
{
    const TimePoint start = StoredTime::startOfDay(m_clock());
    auto take = [this] { return m_queue.snapshotWithRows(); };
    const std::lock_guard lock(m_readerMutex);
    if (std::optional<QList<AppUsageSummary>> usage = m_reader->read(start, take, std::nullopt))
        return *usage;
    // Never read yet (the file is still being created, or cannot be): what
    // is queued is all there is to show.
    return TodayReader::queuedOnly(start, take(), std::nullopt);
}

QList<AppUsageSummary> DataStore::todayUsage(const AppSession& open) const
{
    const TimePoint start = StoredTime::startOfDay(m_clock());
    // Under the handle of its saves, or a key no save has (0) before its first.
    const std::int64_t key = open.id && m_queue.isKey(*open.id) ? *open.id : 0;
    const std::optional<SessionRecord> session = pendingOf(open, key);
    auto take = [this] { return m_queue.snapshotWithRows(); };
    const std::lock_guard lock(m_readerMutex);
    if (std::optional<QList<AppUsageSummary>> usage = m_reader->read(start, take, session))
        return *usage;
    return TodayReader::queuedOnly(start, take(), session);
}

void DataStore::readToday(const std::optional<AppSession>& open,
                          std::function<void(QList<AppUsageSummary>)> done)
{
    std::optional<SessionRecord> left;
    if (open) {
        // Counted as its own newest save, of no length: its row and its
        // queued saves are replaced by nothing.
        const std::int64_t key = open->id && m_queue.isKey(*open->id) ? *open->id : 0;
        left = pendingOf(*open, key);
        left->duration = 0;
    }
    m_todayWorker->post({StoredTime::startOfDay(m_clock()), std::move(left),
                         [this, done = std::move(done)](QList<AppUsageSummary> usage) {
                             QMetaObject::invokeMethod(
                                 this, [done, usage = std::move(usage)] { done(usage); },
                                 Qt::QueuedConnection);
                         }});
}

QString DataStore::savingProblem() const
{
    const std::lock_guard lock(m_problemMutex);
    return m_problem;
}

StoreNotice DataStore::notice() const
{
    const std::lock_guard lock(m_problemMutex);
    return m_notice;
}

bool DataStore::isOpen() const
{
    // Asked before the first try at the file was made, the answer waits for it.
    awaitFirstTry();
    return m_writer->isOpen();
}

bool DataStore::flush(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_writer->hasTriedOpening() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return m_writer->hasTriedOpening() && m_queue.waitUntilEmpty(deadline);
}

void DataStore::flushThen(std::chrono::milliseconds timeout, std::function<void()> done)
{
    // One waiter at a time; the last one ends within its own timeout, and
    // sleeps do not come closer together than that.
    if (m_flushWaiter.joinable())
        m_flushWaiter.join();
    m_flushWaiter = std::thread([this, timeout, done = std::move(done)]() mutable {
        flush(timeout);
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
    });
}

std::size_t DataStore::drain(std::chrono::milliseconds timeout)
{
    if (m_closed || flush(timeout))
        return m_queue.size();
    const std::size_t left = m_queue.size();
    qCWarning(chronvelStore, "%zu sessions are not stored yet", left);
    return left;
}

std::size_t DataStore::close(std::chrono::milliseconds timeout)
{
    if (m_closed)
        return m_queue.size();
    m_closed = true;
    const std::size_t left = m_writer->stop(std::chrono::steady_clock::now() + timeout);
    if (left > 0)
        keepPending();
    return left;
}

// Plain C++ only from here on: close() also runs from the exit hook.
void DataStore::keepPending()
{
    // The newest save of each session, with the row its earlier saves made;
    // a deletion of a row never written needs nothing.
    const std::vector<SessionRecord> items = m_queue.snapshot();
    std::vector<PendingFile::Entry> entries;
    std::unordered_map<std::int64_t, std::size_t> at; // key: index in entries
    for (const SessionRecord& item : items) {
        PendingFile::Entry entry{item, m_queue.rowOf(item.key)};
        if (const auto it = at.find(item.key); it != at.end())
            entries[it->second] = std::move(entry);
        else {
            at.emplace(item.key, entries.size());
            entries.push_back(std::move(entry));
        }
    }
    std::erase_if(entries,
                  [](const PendingFile::Entry& e) { return e.session.remove && e.row <= 0; });
    if (entries.empty())
        return;
    const std::string path = m_pendingPath.toStdString();
    if (PendingFile::write(path, entries))
        qCWarning(chronvelStore,
                  "%zu sessions could not be stored yet; kept in %s for the next start",
                  entries.size(), path.c_str());
    else
        qCWarning(chronvelStore, "%zu sessions could not be stored and are lost", entries.size());
}

void DataStore::setNotice(const Schema::Repair& repair)
{
    {
        const std::lock_guard lock(m_problemMutex);
        m_notice.kind = repair.kind == Schema::Repair::Kind::setAside
                            ? StoreNotice::Kind::tableSetAside
                            : StoreNotice::Kind::tableMadeAgain;
        m_notice.setAsideTable = QString::fromStdString(repair.setAsideName);
    }
    QMetaObject::invokeMethod(this, &DataStore::noticeChanged, Qt::QueuedConnection);
}

void DataStore::setProblem(const std::string& problem)
{
    {
        const std::lock_guard lock(m_problemMutex);
        m_problem = QString::fromStdString(problem);
    }
    if (problem.empty())
        qCInfo(chronvelStore, "saving again");
    else
        qCWarning(chronvelStore, "Not saving: %s", problem.c_str());
    QMetaObject::invokeMethod(this, &DataStore::savingProblemChanged, Qt::QueuedConnection);
}
