#pragma once

#include "dashboard/data/DayTotals.h"
#include "dashboard/data/SessionSource.h"

#include <cstdint>
#include <map>
#include <string>

// Keeps DayTotals equal to the file. New rows are read by id; the tracker
// also rewrites its newest rows (a session is stored when it starts and
// updated as it goes on), so the newest rows are kept here as they were
// counted and compared again whenever SQLite's data_version says another
// connection wrote. Anything else (a row deleted further back, a file
// replaced by another or restored in place) shows as a count that no longer
// matches, a file that shrank or a new file, and the totals start again.
// Counting every row takes a tenth of a second at millions of rows, so it is
// done only when the file's count of deleted rows moved (or the file keeps
// none): an insert or an update costs a few reads of the newest rows.
class TotalsSync final {
public:
    explicit TotalsSync(DayTotals& totals);

    // Brings the totals up to the file; false when it could not be read
    // (the totals then keep the last state they were right for).
    bool topUp(SessionSource& source);
    std::int64_t lastId() const { return m_lastId; }
    // How many times the totals were counted from the start.
    int rebuilds() const { return m_rebuilds; }

private:
    struct Row {
        std::string bundleID;
        std::string appName;
        std::string startTime;
        double duration = 0;
        SessionSource::RawRow raw() const;
        bool operator==(const Row&) const = default;
    };

    void startAgain();
    // False when the counted rows no longer match the file.
    bool recheck(SessionSource& source);
    bool readNew(SessionSource& source);
    void count(const SessionSource::RawRow& row);
    void advanceFloor(std::int64_t floor);

    DayTotals& m_totals;
    std::map<std::int64_t, Row> m_recent; // rows with an id above m_floor
    std::int64_t m_floor = 0;
    std::int64_t m_below = 0; // rows counted with an id up to m_floor
    std::int64_t m_lastId = 0;
    std::string m_identity;
    std::string m_zone;
    std::int64_t m_size = 0;
    std::uint64_t m_openings = 0;
    std::int64_t m_version = -1;
    // The file's count of deleted rows when the rows were last counted or
    // read from the start; -1 when unknown or the file keeps none.
    std::int64_t m_removals = -1;
    int m_rebuilds = 0;
};
