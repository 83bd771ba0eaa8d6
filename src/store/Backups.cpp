/*
 * Makes one dated copy of the database a day and thins out the old ones. start() launches a thread
 * that sleeps in run() and calls backUpNow(), which checks the source, copies it in steps to a
 * temporary file, renames that into place and then prunes. The mutex guards the stop flag and the
 * damage text, the two things shared between threads; it is not held during a copy, which asks
 * stopping() before each step. The destructor sets the flag, wakes the thread and joins it.
 */
#include "store/Backups.h"

#include "store/StoreLog.h"

#include <QMetaObject>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int pagesPerStep = 256;                                // 1 MiB of 4 KiB pages
constexpr auto pauseBetweenSteps = std::chrono::milliseconds(2); // the writer's turn
constexpr auto busyGiveUp = std::chrono::seconds(30);
constexpr std::size_t daysKept = 7;
constexpr std::size_t weeksKept = 4;

std::string localDate(TimePoint t)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Noon of the date in UTC (so that the arithmetic below never meets a
// zone's shift); nothing for a text that is not a date.
std::optional<std::tm> parseDate(const std::string& date)
{
    std::tm tm{};
    int year = 0, month = 0, day = 0;
    char rest = 0;
    // The trailing %c must find nothing: "2024-5-1xx" has ten characters too, but fills a fourth
    // field and is refused.
    if (date.size() != 10 ||
        std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3)
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // timegm rolls impossible dates over, so 2023-02-30 comes back as 2 March and fails the
    // comparison below.
    const std::time_t t = timegm(&tm);
    std::tm back{};
    gmtime_r(&t, &back);
    if (back.tm_year != year - 1900 || back.tm_mon != month - 1 || back.tm_mday != day)
        return std::nullopt;
    return back;
}

// Days since 1970-01-01. Taken by value because timegm writes to its argument; with every parsed
// date at noon UTC, differences are whole days.
long dayNumber(std::tm tm)
{
    return static_cast<long>(timegm(&tm) / 86400);
}

// Uses the ISO year with the ISO week, so days around New Year stay together: 2024-12-30 gives
// "2025-01". Needs the weekday and day of year that parseDate() fills in.
std::string isoWeek(const std::tm& tm)
{
    char text[16];
    std::strftime(text, sizeof text, "%G-%V", &tm);
    return text;
}

bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

Backups::Backups(std::string databasePath, Clock clock, QObject* parent)
    : QObject(parent), m_path(std::move(databasePath)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
    // "/x/data.db" gives the folder "/x/backups" and the stem "data"; a bare "data.db" gives
    // "./backups". A leading dot is not taken for an extension.
    const std::size_t slash = m_path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : m_path.substr(0, slash);
    std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    m_stem = name;
    m_folder = dir + "/backups";
}

Backups::~Backups()
{
    {
        // Set under the mutex so that run() cannot miss the wake-up between testing the flag and
        // going to sleep.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Backups::start(std::chrono::milliseconds delay)
{
    // The thread stays joinable until the destructor joins it, so a second call does nothing.
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this, delay] { run(delay); });
}

bool Backups::stopping() const
{
    const std::lock_guard lock(m_mutex);
    return m_stop;
}

void Backups::run(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_mutex);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(delay);
    for (;;) {
        // True means stop was asked for, even during the first delay; false means the full wait
        // has passed.
        if (m_wake.wait_for(lock, wait, [this] { return m_stop; }))
            return;
        // backUpNow() takes this mutex itself, in stopping() and setDamage(), and it is not
        // recursive.
        lock.unlock();
        const Outcome outcome = backUpNow();
        lock.lock();
        // A file held by another program is tried again soon; otherwise the
        // next look is in an hour (the day may have turned by then).
        wait = outcome == Outcome::busy ? std::chrono::minutes(5) : std::chrono::hours(1);
    }
}

Backups::Outcome Backups::backUpNow()
{
    // Read once, so that the file name and the pruning agree even if midnight passes during the
    // copy.
    const std::string today = localDate(m_clock());
    const std::string name = m_stem + "-" + today + ".db";
    const std::string target = m_folder + "/" + name;
    struct stat info = {};
    // The name alone is proof enough, since only a finished copy is ever renamed to it.
    if (::stat(target.c_str(), &info) == 0)
        return Outcome::alreadyMade;
    if (::stat(m_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Outcome::failed; // nothing to copy yet; the store says why

    // In the same folder as the target, because rename() replaces in one step only within a file
    // system.
    const std::string temporary = m_folder + "/.tmp-" + name;
    try {
        SQLite::Database source(m_path, SQLite::OPEN_READONLY, 5000);
        // The check reads the whole file once; a file that fails it is not
        // copied over the good copies' turn.
        std::string verdict;
        {
            // A sound file answers with the single row "ok"; otherwise there is a row for each
            // problem, joined here into one text.
            SQLite::Statement check(source, "PRAGMA quick_check");
            while (check.executeStep()) {
                if (!verdict.empty())
                    verdict += "; ";
                verdict += check.getColumn(0).getString();
            }
        }
        if (verdict != "ok") {
            qCWarning(chronvelStore, "the data file failed its check: %s", verdict.c_str());
            setDamage(verdict.empty() ? std::string("no answer from the check") : verdict);
            return Outcome::damaged;
        }
        setDamage({});

        if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make " + m_folder + ": " + std::strerror(errno));
        ::chmod(m_folder.c_str(), 0700);
        ::unlink(temporary.c_str());
        // Made 0600 before SQLite opens it: SQLite would take the umask.
        const int fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error("cannot create " + temporary + ": " + std::strerror(errno));
        ::fchmod(fd, 0600);
        ::close(fd);
        {
            // This block closes the backup and the copy before the file is synced and renamed.
            SQLite::Database copy(temporary, SQLite::OPEN_READWRITE);
            // No rollback journal is needed: a copy that fails is deleted, not repaired.
            copy.exec("PRAGMA journal_mode = OFF");
            SQLite::Backup backup(copy, "main", source, "main");
            auto busySince = std::optional<std::chrono::steady_clock::time_point>();
            for (;;) {
                if (stopping()) {
                    ::unlink(temporary.c_str());
                    return Outcome::failed;
                }
                const int rc = backup.executeStep(pagesPerStep);
                if (rc == SQLITE_DONE)
                    break;
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    // The 30 seconds count from the first busy answer in an unbroken run; any step
                    // that succeeds starts the count afresh.
                    const auto now = std::chrono::steady_clock::now();
                    if (!busySince)
                        busySince = now;
                    else if (now - *busySince > busyGiveUp) {
                        ::unlink(temporary.c_str());
                        return Outcome::busy;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                busySince.reset();
                // SQLite releases its read lock on the source between steps, so a writer can get
                // in here. With 4 KiB pages, a 100 MiB file takes about 100 steps and 200 ms of
                // pauses.
                std::this_thread::sleep_for(pauseBetweenSteps);
            }
        }
        // The contents must reach the disk before the name does; otherwise a crash could leave a
        // partial file that the next look takes for today's copy.
        if (!syncPath(temporary, O_RDONLY) || ::rename(temporary.c_str(), target.c_str()) != 0)
            throw std::runtime_error("cannot put " + target + " in place: " + std::strerror(errno));
        // Makes the rename itself last through a crash. The copy is already in place, so the
        // result does not change the outcome.
        syncPath(m_folder, O_RDONLY | O_DIRECTORY);
    } catch (const std::exception& error) {
        ::unlink(temporary.c_str());
        const SQLite::Exception* sqlite = dynamic_cast<const SQLite::Exception*>(&error);
        if (sqlite &&
            (sqlite->getErrorCode() == SQLITE_BUSY || sqlite->getErrorCode() == SQLITE_LOCKED))
            return Outcome::busy;
        // Damage can also surface as an exception, when SQLite cannot read the file well enough to
        // finish the check or the copy.
        if (sqlite &&
            (sqlite->getErrorCode() == SQLITE_CORRUPT || sqlite->getErrorCode() == SQLITE_NOTADB)) {
            setDamage(sqlite->getErrorStr());
            return Outcome::damaged;
        }
        qCWarning(chronvelStore, "no backup made: %s", error.what());
        return Outcome::failed;
    }
    // Runs only once the new copy is in place, so a failed attempt never costs an old one.
    prune(today);
    qCInfo(chronvelStore, "backup made: %s", target.c_str());
    return Outcome::made;
}

void Backups::prune(const std::string& today) const
{
    DIR* dir = ::opendir(m_folder.c_str());
    if (!dir)
        return;
    const std::string prefix = m_stem + "-";
    std::map<std::string, std::string> byDate; // date: file name
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(".tmp-" + prefix, 0) == 0 && name != ".tmp-" + m_stem + "-" + today + ".db")
            leftovers.push_back(name); // an abandoned copy of an earlier day
        else if (name.size() == prefix.size() + 13 && name.rfind(prefix, 0) == 0 &&
                 name.ends_with(".db"))
            byDate.emplace(name.substr(prefix.size(), 10), name);
    }
    ::closedir(dir);
    std::vector<std::string> dates;
    for (const auto& [date, name] : byDate)
        dates.push_back(date);
    const std::vector<std::string> keep = datesToKeep(dates, today);
    const std::set<std::string> kept(keep.begin(), keep.end());
    for (const auto& [date, name] : byDate) {
        if (!kept.contains(date))
            ::unlink((m_folder + "/" + name).c_str());
    }
    for (const std::string& name : leftovers)
        ::unlink((m_folder + "/" + name).c_str());
}

std::vector<std::string> Backups::datesToKeep(std::vector<std::string> dates,
                                              const std::string& today)
{
    const std::optional<std::tm> now = parseDate(today);
    // Dates in this form sort as text. Newest first means that the first date met in a week is the
    // one to keep, and that everything after the break below is older.
    std::sort(dates.begin(), dates.end(), std::greater<>());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    std::vector<std::string> keep;
    std::set<std::string> weeks;
    for (const std::string& date : dates) {
        const std::optional<std::tm> tm = parseDate(date);
        if (!tm || !now)
            continue;
        // With today 2024-05-15, 05-09 has age 6 and stays as a daily copy; 05-08 has age 7 and
        // stays as the newest of week 2024-19; 05-07 falls in the same week and goes.
        const long age = dayNumber(*now) - dayNumber(*tm);
        // A date after today (the clock was set back) is kept too.
        if (age < static_cast<long>(daysKept)) {
            keep.push_back(date);
            continue;
        }
        // Older: the newest of each week, for the four newest weeks.
        const std::string week = isoWeek(*tm);
        if (weeks.contains(week))
            continue;
        // Only weeks that have a copy are counted, so a gap in the copies does not use up one of
        // the four places.
        if (weeks.size() == weeksKept)
            break;
        weeks.insert(week);
        keep.push_back(date);
    }
    return keep;
}

QString Backups::damage() const
{
    const std::lock_guard lock(m_mutex);
    return m_damage;
}

void Backups::setDamage(const std::string& damage)
{
    const QString text = QString::fromStdString(damage);
    {
        const std::lock_guard lock(m_mutex);
        // An unchanged verdict sends no signal, so repeated checks with the same result stay
        // quiet.
        if (m_damage == text)
            return;
        m_damage = text;
    }
    QMetaObject::invokeMethod(this, &Backups::damageChanged, Qt::QueuedConnection);
}
