#pragma once

#include "store/SessionRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The sessions a stop could not store within its bound, kept in a small file
// beside the database until the next start stores them. Only the newest save
// of each session is kept, with the row its earlier saves wrote when there is
// one, so that the next start updates that row instead of adding another.
namespace PendingFile {

// "pending-sessions.json" beside the database "data.db" (the program's);
// "<name>.pending-sessions.json" beside a database of any other name, so
// that two files in one folder never share it.
std::string pathFor(const std::string& databasePath);

struct Entry {
    SessionRecord session; // key and sequence unset
    std::int64_t row = 0;  // the row its earlier saves wrote; 0 for none
};

// Replaces the file at path with the entries (mode 0600, written to a
// temporary name, synced, then renamed over it). Plain C++ and POSIX only:
// it runs from the exit hook, where Qt may be gone. False on any failure.
bool write(const std::string& path, const std::vector<Entry>& entries);

// The entries in the file; empty when there is none. A file that cannot be
// read as one is left where it is and gives nothing.
std::vector<Entry> read(const std::string& path, bool* unreadable = nullptr);

} // namespace PendingFile
