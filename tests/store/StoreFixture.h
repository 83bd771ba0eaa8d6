/*
 * Builds times and sessions for the store tests and looks at the resulting files from outside.
 * query() opens its own read-only connection for each call, so it sees only what has been
 * committed to the file, not what a store still has queued. column() then reduces its rows to one
 * field as text, ready to compare with a QStringList.
 */
#pragma once

#include "store/AppSession.h"
#include "store/SqlAccess.h"
#include "store/StoredTime.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <chrono>

namespace StoreFixture {

using namespace std::chrono;

inline TimePoint utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
           milliseconds{ms};
}

// The session has no id yet. An empty name falls back to the bundle identifier, and the end time
// is computed from the start and the seconds.
inline AppSession session(const QString& bundleID, TimePoint start, double seconds,
                          const QString& name = {})
{
    return AppSession{std::nullopt,
                      bundleID,
                      name.isEmpty() ? bundleID : name,
                      start,
                      start + duration_cast<system_clock::duration>(duration<double>(seconds)),
                      seconds};
}

// Every row of a query on the file, read by a connection of the test's own.
inline QList<QVariantMap> query(const QString& path, const char* sql)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, sql);
    return SqlAccess::fetchAll(statement);
}

inline QStringList column(const QList<QVariantMap>& rows, const QString& name)
{
    QStringList out;
    for (const QVariantMap& row : rows)
        out << row.value(name).toString();
    return out;
}

inline QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace StoreFixture
