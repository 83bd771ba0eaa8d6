#include "store/DataStore.h"

#include "store/SessionWriter.h"
#include "store/StoreLog.h"
#include "store/StoredText.h"
#include "store/TodayReader.h"

#include <QDir>
#include <QStandardPaths>
#include <thread>

const char* const DataStore::todayQuery = TodayReader::hintedQuery;

DataStore::DataStore(QString path, Clock clock, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
    m_reader = std::make_unique<TodayReader>(m_path.toStdString());
    m_writer = std::make_unique<SessionWriter>(
        m_path.toStdString(), m_queue, [this](const std::string& problem) { setProblem(problem); });
    m_firstTryDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
}

DataStore::~DataStore()
{
    close();
}

QString DataStore::defaultPath()
{
    const QStringList roots =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (roots.isEmpty() || roots.first().isEmpty())
        qFatal("Cannot find Application Support directory");
    return QDir(roots.first()).filePath(QStringLiteral("Chronvel/data.db"));
}

// The first save waits for the first try at the file (a lock makes it give
// up within SQLite's short busy wait), so that the row ids are known from the
// first save in the usual case; later tries never hold anyone up. The wait is
// here rather than at start so that opening the file (and its migrations)
// goes on beside the rest of start-up; the first session is saved a second
// after it began at the earliest, by when the try has long been made.
void DataStore::awaitFirstTry() const
{
    while (!m_writer->hasTriedOpening() && std::chrono::steady_clock::now() < m_firstTryDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DataStore::saveSession(AppSession& session)
{
    awaitFirstTry();
    PendingSession pending;
    pending.key = m_queue.assignKey(session.id);
    pending.bundleID = StoredText::cleanName(session.bundleID).toStdString();
    pending.appName = StoredText::cleanName(session.appName).toStdString();
    pending.startTime = session.startTime;
    pending.endTime = session.endTime;
    pending.duration = session.duration;
    session.id = pending.key;
    enqueue(std::move(pending));
}

void DataStore::enqueue(PendingSession session)
{
    awaitFirstTry();
    if (session.key == 0)
        session.key = m_queue.assignKey(std::nullopt);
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
    const std::vector<PendingSession> pending = m_queue.snapshot();
    if (std::optional<QList<AppUsageSummary>> usage = m_reader->read(start, pending))
        return *usage;
    // Never read yet (the file is still being created, or cannot be): what
    // is queued is all there is to show.
    return TodayReader::queuedOnly(start, pending);
}

QString DataStore::savingProblem() const
{
    const std::lock_guard lock(m_problemMutex);
    return m_problem;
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

std::size_t DataStore::drain(std::chrono::milliseconds timeout)
{
    if (m_closed || flush(timeout))
        return m_queue.size();
    const std::size_t left = m_queue.size();
    qCWarning(chronvelStore, "%zu sessions could not be stored and are lost", left);
    return left;
}

std::size_t DataStore::close(std::chrono::milliseconds timeout)
{
    if (m_closed)
        return m_queue.size();
    m_closed = true;
    const std::size_t left = m_writer->stop(std::chrono::steady_clock::now() + timeout);
    if (left > 0)
        qCWarning(chronvelStore, "%zu sessions could not be stored and are lost", left);
    return left;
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
