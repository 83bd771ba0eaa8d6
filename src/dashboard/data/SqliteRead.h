#pragma once

#include <string>
#include <string_view>

namespace SQLite {
class Column;
}

// The small pieces of reading the tracker's file with SQLite that do not
// need a connection of their own.
namespace SqliteRead {

// The path as a file: URI asking for mode=ro.
std::string readOnlyUri(const std::string& path);
// A text column, or nothing for any other type; valid until the next step.
std::string_view textOf(SQLite::Column column);
// A number column as seconds, 0 for anything else.
double realOf(SQLite::Column column);
// The busy handler: tries every millisecond for about 2 s.
int retrySoon(void*, int tries);

} // namespace SqliteRead
