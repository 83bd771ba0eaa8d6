#pragma once

#include "devices/MonthFiles.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

// Reads the live data file and writes day and month files into this device's folder.
// Runs on the copier's thread; every call may throw CopyError. A month file
// is written under a temporary name in the same folder and renamed into
// place, so a sync tool or a reader only ever sees whole files. The copies
// use the default rollback journal and are closed after writing, so no
// journal or WAL file is left beside them for a sync tool to carry apart.
class CopyWriter final {
public:
    struct CopyError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    CopyWriter(std::string livePath, std::string deviceFolder);
    ~CopyWriter();
    CopyWriter(const CopyWriter&) = delete;
    CopyWriter& operator=(const CopyWriter&) = delete;

    // True the first time, then whenever another connection (the tracker's
    // writer) committed since the last call, or the file was replaced.
    bool liveChanged();
    // Every file's print (days of the current month, months before), by one
    // pass over the table.
    MonthFiles::Prints allPrints(const std::string& currentMonth);
    // The rows in the data file and the highest id among them.
    std::pair<std::int64_t, std::int64_t> countAndHighestId();
    // The files that rows with an id above `id` belong to.
    std::vector<std::string> keysAbove(std::int64_t id, const std::string& currentMonth);
    // One file's print, through the startTime index.
    MonthFiles::Print printOf(const std::string& key);

    // Writes the rows of a day or a month as its file; returns how many.
    std::int64_t writeMonth(const std::string& key);
    // A day or month whose rows are all gone loses its file.
    void removeMonth(const std::string& key);
    // Temporary files a crash left behind.
    void removeLeftovers();

    // From any thread: the running statement stops at once with a CopyError.
    void interrupt() { m_interrupted = true; }

private:
    sqlite3* live();
    void closeLive();

    std::string m_livePath;
    std::string m_folder;
    sqlite3* m_live = nullptr;
    unsigned long m_device = 0;
    unsigned long m_inode = 0;
    long long m_dataVersion = -1;
    std::atomic<bool> m_interrupted = false;
};
