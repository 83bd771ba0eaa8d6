#pragma once

#include <QList>
#include <QVariantMap>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <type_traits>

// The few ways the store touches its connection: write and read accesses in
// transactions, and rows read as name/value maps.
namespace SqlAccess {

void execute(SQLite::Database& db, const char* sql);

// Runs work between "BEGIN DEFERRED TRANSACTION" and "COMMIT TRANSACTION";
// anything thrown rolls the transaction back and is thrown on.
template <typename Work> auto write(SQLite::Database& db, Work&& work)
{
    execute(db, "BEGIN DEFERRED TRANSACTION");
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            execute(db, "COMMIT TRANSACTION");
        } else {
            auto result = work();
            execute(db, "COMMIT TRANSACTION");
            return result;
        }
    } catch (...) {
        try {
            execute(db, "ROLLBACK TRANSACTION");
        } catch (...) {
            // Nothing was begun or it was rolled back already.
        }
        throw;
    }
}

// Runs work in a transaction, as write() does, with the connection made
// read-only for its duration.
template <typename Work> auto read(SQLite::Database& db, Work&& work)
{
    struct QueryOnly {
        SQLite::Database& db;
        explicit QueryOnly(SQLite::Database& d) : db(d) { execute(db, "PRAGMA query_only = 1"); }
        ~QueryOnly()
        {
            try {
                execute(db, "PRAGMA query_only = 0");
            } catch (...) {
            }
        }
    } guard(db);
    return write(db, std::forward<Work>(work));
}

// A column as NULL (invalid QVariant), qint64, double, QString or QByteArray.
QVariant value(const SQLite::Column& column);

// Every remaining row of a statement, keyed by column name.
QList<QVariantMap> fetchAll(SQLite::Statement& statement);

} // namespace SqlAccess
