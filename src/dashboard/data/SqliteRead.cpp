#include "dashboard/data/SqliteRead.h"

#include <SQLiteCpp/Column.h>
#include <cctype>
#include <sqlite3.h>
#include <unistd.h>

namespace SqliteRead {

// The path as a file: URI, so that mode=ro can be asked for; everything but
// unreserved characters and '/' is escaped.
std::string readOnlyUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?mode=ro";
}

std::string_view textOf(SQLite::Column column)
{
    if (column.getType() != SQLITE_TEXT)
        return {};
    return std::string_view(column.getText(), std::size_t(column.getBytes()));
}

double realOf(SQLite::Column column)
{
    const int type = column.getType();
    return type == SQLITE_FLOAT || type == SQLITE_INTEGER ? column.getDouble() : 0.0;
}

// SQLite's own handler backs off to 100 ms between tries, and a reader that
// polls that seldom can be starved by a writer committing back to back: each
// try lands while the writer holds its pending lock again. Trying every
// millisecond finds the gap between two commits; the wait still ends after
// about 2 s.
int retrySoon(void*, int tries)
{
    constexpr int limit = 2000;
    if (tries >= limit)
        return 0;
    usleep(1000);
    return 1;
}

} // namespace SqliteRead
