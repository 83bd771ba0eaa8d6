#include "store/TodayReader.h"

#include "store/SqlAccess.h"
#include "store/StoredText.h"

#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <map>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>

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

// Counts the queued sessions (the newest save of each that counts today, the
// open session last), each in place of the row it will replace.
QList<AppUsageSummary> withQueued(QList<AppUsageSummary> usage, TimePoint startOfToday,
                                  const TodayReader::Snapshot& snapshot,
                                  const std::optional<SessionRecord>& open,
                                  const TodayReader::Written& written)
{
    std::map<std::int64_t, const SessionRecord*> newest;
    for (const SessionRecord& session : snapshot.items) {
        if (session.startTime >= startOfToday)
            newest[session.key] = &session;
    }
    if (open && open->startTime >= startOfToday)
        newest[open->key] = &*open;
    if (newest.empty())
        return usage;

    QSet<QString> touched;
    auto entry = [&usage, &touched](const QString& bundleID,
                                    const QString& name) -> AppUsageSummary& {
        touched.insert(bundleID);
        for (AppUsageSummary& summary : usage) {
            if (summary.bundleID == bundleID)
                return summary;
        }
        usage.append(AppUsageSummary(bundleID, name, 0));
        return usage.last();
    };
    std::unordered_set<std::int64_t> mapped;
    for (const auto& [key, row] : snapshot.rows)
        mapped.insert(row);
    std::unordered_set<std::int64_t> claimed;
    for (const auto& [key, session] : newest) {
        char start[24];
        StoredTime::formatTo(session->startTime, start);
        const std::string_view startText(start, 23);
        auto holds = [&](const TodayReader::Row& row) {
            return row.bundleID == session->bundleID && row.startTime == startText;
        };
        std::optional<std::int64_t> found;
        const auto rowIt = snapshot.rows.find(key);
        if (rowIt != snapshot.rows.end()) {
            if (const auto it = written.find(rowIt->second);
                it != written.end() && holds(it->second))
                found = rowIt->second;
        } else {
            // Before its row id is known: a row of its identity that no
            // other queued session's id names.
            for (const auto& [id, row] : written) {
                if (!mapped.contains(id) && !claimed.contains(id) && holds(row)) {
                    found = id;
                    break;
                }
            }
        }
        if (found && claimed.insert(*found).second) {
            const TodayReader::Row& row = written.at(*found);
            entry(StoredText::cleanName(QString::fromStdString(row.bundleID)), {}).totalDuration -=
                row.duration;
        }
        if (!session->remove)
            entry(StoredText::cleanName(QString::fromStdString(session->bundleID)),
                  StoredText::cleanName(QString::fromStdString(session->appName)))
                .totalDuration += session->duration;
    }
    // An application whose only time today was a row now deleted is gone.
    usage.removeIf([&touched](const AppUsageSummary& summary) {
        return touched.contains(summary.bundleID) && summary.totalDuration <= 1e-9;
    });
    std::stable_sort(usage.begin(), usage.end(), [](const auto& a, const auto& b) {
        return a.totalDuration > b.totalDuration;
    });
    return usage;
}

} // namespace

QList<AppUsageSummary> TodayReader::queuedOnly(TimePoint startOfToday, const Snapshot& snapshot,
                                               const std::optional<SessionRecord>& open)
{
    return withQueued({}, startOfToday, snapshot, open, {});
}

std::optional<QList<AppUsageSummary>>
TodayReader::read(TimePoint startOfToday, const TakeSnapshot& take,
                  const std::optional<SessionRecord>& openSession)
{
    auto lastGood = [&]() -> std::optional<QList<AppUsageSummary>> {
        if (!m_lastBase || m_lastStart != startOfToday)
            return std::nullopt;
        return withQueued(*m_lastBase, startOfToday, take(), openSession, m_lastWritten);
    };

    QList<QVariantMap> rows;
    Snapshot snapshot;
    // Today's rows this run may have written (from the lowest row id the
    // queue remembers on), so that a queued save replaces its row's time
    // instead of adding to it, now and after a failed read.
    Written written;
    const std::string start = StoredTime::format(startOfToday).toStdString();
    // A connection opened before the schema changed (an index dropped) fails
    // once; a fresh one checks the index again and answers.
    for (int attempt = 0;; ++attempt) {
        const bool reused = m_db != nullptr;
        try {
            if (!open())
                return lastGood();
            rows.clear();
            written.clear();
            SqlAccess::read(*m_db, [&] {
                SQLite::Statement query(*m_db, m_hasIndex ? hintedQuery : plainQuery);
                query.bind(1, start);
                rows = SqlAccess::fetchAll(query);
                // The read now holds a shared lock: nothing is committed
                // until it ends, and the writer records a row before its
                // commit, so the queue and the rows agree.
                snapshot = take();
                if (snapshot.lowestRow <= 0)
                    return;
                SQLite::Statement ids(*m_db, "SELECT id, bundleID, startTime, duration FROM "
                                             "app_sessions WHERE startTime >= ? AND id >= ?");
                ids.bind(1, start);
                ids.bind(2, static_cast<int64_t>(snapshot.lowestRow));
                while (ids.executeStep()) {
                    written.emplace(ids.getColumn(0).getInt64(),
                                    Row{ids.getColumn(1).getString(), ids.getColumn(2).getString(),
                                        ids.getColumn(3).getDouble()});
                }
            });
            break;
        } catch (const SQLite::Exception& error) {
            // Locked past the wait, replaced, or not (yet) a database.
            m_db.reset();
            const int code = error.getErrorCode();
            if (!reused || attempt > 0 || code == SQLITE_BUSY || code == SQLITE_LOCKED)
                return lastGood();
        }
    }

    QList<AppUsageSummary> usage;
    for (const QVariantMap& row : rows)
        usage.append(summaryOf(row));
    m_lastBase = usage;
    m_lastWritten = written;
    m_lastStart = startOfToday;
    return withQueued(std::move(usage), startOfToday, snapshot, openSession, written);
}
