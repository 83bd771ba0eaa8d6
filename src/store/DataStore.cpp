#include "store/DataStore.h"

#include "store/MigrationRunner.h"
#include "store/Schema.h"
#include "store/SqlAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdio>

// Kept to the five lines of the plain query, but made to search the startTime
// index: left to itself, SQLite walks the bundleID index over the whole table
// to save the GROUP BY sort, which grows with the history.
const char* const DataStore::todayQuery =
    "    SELECT bundleID, appName, SUM(duration) as totalDuration\n"
    "    FROM app_sessions INDEXED BY \"app_sessions_on_startTime\"\n"
    "    WHERE startTime >= ?\n"
    "    GROUP BY bundleID\n"
    "    ORDER BY totalDuration DESC";

DataStore::DataStore(QString path, Clock clock) : m_path(std::move(path)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
    setupDatabase();
}

DataStore::~DataStore() = default;

QString DataStore::defaultPath()
{
    const QStringList roots =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (roots.isEmpty() || roots.first().isEmpty())
        qFatal("Cannot find Application Support directory");
    return QDir(roots.first()).filePath(QStringLiteral("Chronvel/data.db"));
}

void DataStore::setupDatabase()
{
    // A failure here shows up when the file is opened.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    try {
        m_db = std::make_unique<SQLite::Database>(m_path.toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        m_db->exec("PRAGMA foreign_keys = ON");
        // The dashboard reads this file from another process; a commit waits
        // for its short reads instead of failing.
        m_db->setBusyTimeout(2000);
        migrate();
    } catch (const std::exception& error) {
        // Nothing is repaired or replaced: the file stays as it was, and the
        // program runs on without storing.
        std::fprintf(stderr, "Chronvel: cannot use the database %s: %s\n", qPrintable(m_path),
                     error.what());
        m_db.reset();
    }
}

void DataStore::migrate()
{
    MigrationRunner runner(Schema::bookkeepingTable);
    Schema::registerMigrations(runner);
    if (m_db)
        runner.migrate(*m_db);
}

void DataStore::saveSession(AppSession& session)
{
    if (!m_db)
        return;
    const AppSession::Row row = session.encode();
    auto bindValue = [](SQLite::Statement& statement, int index, const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::LongLong:
            statement.bind(index, static_cast<int64_t>(value.toLongLong()));
            break;
        case QMetaType::Double:
            statement.bind(index, value.toDouble());
            break;
        case QMetaType::QString:
            statement.bind(index, value.toString().toStdString());
            break;
        default:
            statement.bind(index);
            break;
        }
    };
    try {
        const std::optional<std::int64_t> id = SqlAccess::write(*m_db, [&] {
            if (session.id) {
                SQLite::Statement update(
                    *m_db, "UPDATE \"app_sessions\" SET \"bundleID\" = ?, \"appName\" = ?, "
                           "\"startTime\" = ?, \"endTime\" = ?, \"duration\" = ? WHERE \"id\" = ?");
                for (int i = 1; i < 6; ++i)
                    bindValue(update, i, row[i].second);
                bindValue(update, 6, row[0].second);
                if (update.exec() > 0)
                    return std::optional<std::int64_t>();
            }
            SQLite::Statement insert(*m_db, "INSERT INTO \"app_sessions\" (\"id\", \"bundleID\", "
                                            "\"appName\", \"startTime\", \"endTime\", "
                                            "\"duration\") VALUES (?,?,?,?,?,?)");
            for (int i = 0; i < 6; ++i)
                bindValue(insert, i + 1, row[i].second);
            insert.exec();
            return std::optional<std::int64_t>(m_db->getLastInsertRowid());
        });
        if (id)
            session.id = id;
    } catch (const std::exception&) {
        // The session is lost; the file keeps every row stored before.
    }
}

QList<AppUsageSummary> DataStore::todayUsage() const
{
    QList<QVariantMap> rows;
    if (m_db) {
        try {
            const std::string startOfToday =
                StoredTime::format(StoredTime::startOfDay(m_clock())).toStdString();
            rows = SqlAccess::read(*m_db, [&] {
                SQLite::Statement query(*m_db, todayQuery);
                query.bind(1, startOfToday);
                return SqlAccess::fetchAll(query);
            });
        } catch (const std::exception&) {
            rows.clear();
        }
    }

    QList<AppUsageSummary> usage;
    usage.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        const QVariant bundle = row.value(QStringLiteral("bundleID"));
        const QVariant name = row.value(QStringLiteral("appName"));
        const QVariant total = row.value(QStringLiteral("totalDuration"));
        const QString bundleID =
            bundle.typeId() == QMetaType::QString ? bundle.toString() : QString();
        const QString appName =
            name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("Unknown");
        const double totalDuration =
            total.typeId() == QMetaType::Double || total.typeId() == QMetaType::LongLong
                ? total.toDouble()
                : 0.0;
        usage.append(AppUsageSummary(bundleID, appName, totalDuration));
    }
    return usage;
}
