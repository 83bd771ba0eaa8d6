/*
 * Runs plain SQL and turns result rows into Qt values: fetchAll() steps the statement to its end
 * and hands each cell to value().
 */
#include "store/SqlAccess.h"

#include <sqlite3.h>

void SqlAccess::execute(SQLite::Database& db, const char* sql)
{
    db.exec(sql);
}

QVariant SqlAccess::value(const SQLite::Column& column)
{
    // The type is that of the stored cell, not the declared column, so one column can yield
    // different types from row to row.
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return QVariant(qint64(column.getInt64()));
    case SQLITE_FLOAT:
        return QVariant(column.getDouble());
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(column.getText(), column.getBytes()));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
    default:
        return QVariant();
    }
}

QList<QVariantMap> SqlAccess::fetchAll(SQLite::Statement& statement)
{
    QList<QVariantMap> rows;
    while (statement.executeStep()) {
        QVariantMap row;
        // Of two columns with the same name, the later one's value stays.
        for (int i = 0; i < statement.getColumnCount(); ++i)
            row.insert(QString::fromUtf8(statement.getColumnName(i)),
                       value(statement.getColumn(i)));
        rows.append(row);
    }
    return rows;
}
