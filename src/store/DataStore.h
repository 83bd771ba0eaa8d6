#pragma once

#include "store/AppSession.h"
#include "store/AppUsageSummary.h"
#include "store/StoredTime.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace SQLite {
class Database;
}

// The usage database: stores finished sessions and answers today's totals per
// application. Neither operation reports a failure: a session that cannot be
// stored is lost, a query that fails gives an empty list. A file that cannot
// be opened or migrated is left as it is and the store runs without one.
class DataStore final {
public:
    using Clock = std::function<TimePoint()>;

    // Opens (creating it and its directory when missing) the file at path and
    // brings its schema up to date.
    explicit DataStore(QString path, Clock clock = {});
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // "Chronvel/data.db" under the user's data directory; stops the program
    // when there is no such directory.
    static QString defaultPath();

    void saveSession(AppSession& session);
    QList<AppUsageSummary> todayUsage() const;

    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }

    // The query behind todayUsage(), with one argument: the start of today as
    // stored time text.
    static const char* const todayQuery;

private:
    void setupDatabase();
    void migrate();

    QString m_path;
    Clock m_clock;
    std::unique_ptr<SQLite::Database> m_db;
};
