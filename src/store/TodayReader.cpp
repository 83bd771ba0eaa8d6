#include "store/TodayReader.h"

#include "store/SqlAccess.h"
#include "store/StoredText.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>

// Kept to the five lines of the plain query, but made to search the startTime
// index: left to itself, SQLite walks the bundleID index over the whole table
// to save the GROUP BY sort, which grows with the history.
const char* const TodayReader::hintedQuery =
    "    SELECT bundleID, appName, SUM(duration) as totalDuration\n"
    "    FROM app_sessions INDEXED BY \"app_sessions_on_startTime\"\n"
    "    WHERE startTime >= ?\n"
    "    GROUP BY bundleID\n"
    "    ORDER BY totalDuration DESC";
// A file whose index was dropped still answers, by a scan.
const char* const TodayReader::plainQuery =
    "    SELECT bundleID, appName, SUM(duration) as totalDuration\n"
    "    FROM app_sessions\n"
    "    WHERE startTime >= ?\n"
    "    GROUP BY bundleID\n"
    "    ORDER BY totalDuration DESC";

namespace {

// Short enough that a menu opened during another program's write still opens
// at once; the last good list stands in meanwhile.
constexpr int busyTimeoutMs = 50;

AppUsageSummary summaryOf(const QVariantMap& row)
{
    const QVariant bundle = row.value(QStringLiteral("bundleID"));
    const QVariant name = row.value(QStringLiteral("appName"));
    const QVariant total = row.value(QStringLiteral("totalDuration"));
    return AppUsageSummary(
        bundle.typeId() == QMetaType::QString ? StoredText::cleanName(bundle.toString())
                                              : QString(),
        name.typeId() == QMetaType::QString ? StoredText::cleanName(name.toString())
                                            : QStringLiteral("Unknown"),
        total.typeId() == QMetaType::Double || total.typeId() == QMetaType::LongLong
            ? total.toDouble()
            : 0.0);
}

} // namespace

TodayReader::TodayReader(std::string path) : m_path(std::move(path)) {}

TodayReader::~TodayReader() = default;

bool TodayReader::open()
{
    struct stat info = {};
    if (::stat(m_path.c_str(), &info) != 0) {
        m_db.reset();
        return false;
    }
    if (m_db && info.st_dev == m_device && info.st_ino == m_inode)
        return true;
    m_db = std::make_unique<SQLite::Database>(m_path, SQLite::OPEN_READONLY, busyTimeoutMs);
    SQLite::Statement index(*m_db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = "
                                   "'app_sessions_on_startTime' AND tbl_name = 'app_sessions'");
    m_hasIndex = index.executeStep();
    m_device = info.st_dev;
    m_inode = info.st_ino;
    return true;
}

namespace {

// The newest save of each queued session that counts today.
using Queued = TodayReader::Queued;

Queued queuedToday(TimePoint startOfToday, const std::vector<PendingSession>& pending)
{
    Queued queued;
    for (const PendingSession& session : pending) {
        if (session.startTime >= startOfToday)
            queued[session.key] = &session;
    }
    return queued;
}

// Counts the queued sessions, in place of the rows they will replace.
QList<AppUsageSummary> withQueued(QList<AppUsageSummary> usage, const Queued& queued,
                                  const TodayReader::Written& written)
{
    if (queued.empty())
        return usage;
    auto entry = [&usage](const QString& bundleID, const QString& name) -> AppUsageSummary& {
        for (AppUsageSummary& summary : usage) {
            if (summary.bundleID == bundleID)
                return summary;
        }
        usage.append(AppUsageSummary(bundleID, name, 0));
        return usage.last();
    };
    for (const auto& [key, session] : queued) {
        if (const auto it = written.constFind(key); it != written.constEnd())
            entry(it->first, {}).totalDuration -= it->second;
        entry(StoredText::cleanName(QString::fromStdString(session->bundleID)),
              StoredText::cleanName(QString::fromStdString(session->appName)))
            .totalDuration += session->duration;
    }
    std::stable_sort(usage.begin(), usage.end(), [](const auto& a, const auto& b) {
        return a.totalDuration > b.totalDuration;
    });
    return usage;
}

} // namespace

std::optional<QList<AppUsageSummary>> TodayReader::lastGood(const Queued& queued) const
{
    if (!m_lastBase)
        return std::nullopt;
    return withQueued(*m_lastBase, queued, m_lastWritten);
}

QList<AppUsageSummary> TodayReader::queuedOnly(TimePoint startOfToday,
                                               const std::vector<PendingSession>& pending)
{
    return withQueued({}, queuedToday(startOfToday, pending), {});
}

std::optional<QList<AppUsageSummary>> TodayReader::read(TimePoint startOfToday,
                                                        const std::vector<PendingSession>& pending)
{
    const Queued queued = queuedToday(startOfToday, pending);
    std::int64_t firstId = std::numeric_limits<std::int64_t>::max();
    for (const auto& [key, session] : queued) {
        if (key > 0)
            firstId = std::min(firstId, key);
    }

    QList<QVariantMap> rows;
    // Today's newest rows (from the oldest queued id, or else the newest
    // row: the open session's checkpoint), so that a queued save replaces
    // its row's time instead of adding to it, now and after a failed read.
    Written written;
    const std::string start = StoredTime::format(startOfToday).toStdString();
    // A connection opened before the schema changed (an index dropped) fails
    // once; a fresh one checks the index again and answers.
    for (int attempt = 0;; ++attempt) {
        const bool reused = m_db != nullptr;
        try {
            if (!open())
                return lastGood(queued);
            rows.clear();
            written.clear();
            SqlAccess::read(*m_db, [&] {
                SQLite::Statement query(*m_db, m_hasIndex ? hintedQuery : plainQuery);
                query.bind(1, start);
                rows = SqlAccess::fetchAll(query);
                SQLite::Statement ids(*m_db,
                                      "SELECT id, bundleID, duration FROM app_sessions WHERE id >= "
                                      "min(?, (SELECT max(id) FROM app_sessions)) "
                                      "AND startTime >= ?");
                ids.bind(1, static_cast<int64_t>(firstId));
                ids.bind(2, start);
                while (ids.executeStep()) {
                    const std::int64_t id = ids.getColumn(0).getInt64();
                    written.insert(
                        id, {StoredText::cleanName(QString::fromUtf8(ids.getColumn(1).getText())),
                             ids.getColumn(2).getDouble()});
                }
            });
            break;
        } catch (const SQLite::Exception& error) {
            // Locked past the wait, replaced, or not (yet) a database.
            m_db.reset();
            const int code = error.getErrorCode();
            if (!reused || attempt > 0 || code == SQLITE_BUSY || code == SQLITE_LOCKED)
                return lastGood(queued);
        }
    }

    QList<AppUsageSummary> usage;
    for (const QVariantMap& row : rows)
        usage.append(summaryOf(row));
    m_lastBase = usage;
    m_lastWritten = written;
    return withQueued(std::move(usage), queued, written);
}
