#pragma once

#include "store/StoredTime.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Daily copies of the data file, in "backups/" beside it (0700, each copy
// 0600): "<file stem>-YYYY-MM-DD.db", one a local day, written whole under a
// temporary name, synced and renamed, so a copy is either complete or absent.
// The copy is read through a connection of its own on a thread of its own, a
// few hundred pages at a time, so neither the GUI thread nor the writer waits
// on it for more than a moment. Kept: every copy of the last 7 days, and of
// the 4 weeks before them the newest copy of each week.
//
// Before each copy the file is checked (PRAGMA quick_check). A file that
// fails is not copied, so the good copies stay as they are, and damage()
// says what the check found.
class Backups final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<TimePoint()>;

    explicit Backups(std::string databasePath, Clock clock = {}, QObject* parent = nullptr);
    // Stops the thread; a copy in progress is abandoned and its temporary
    // file removed.
    ~Backups() override;
    Backups(const Backups&) = delete;
    Backups& operator=(const Backups&) = delete;

    // Checks and copies after `delay`, then looks again every hour (a copy
    // is made once a day).
    void start(std::chrono::milliseconds delay = std::chrono::seconds(30));

    enum class Outcome { made, alreadyMade, damaged, busy, failed };
    // One check and copy now, on the caller's thread (the thread above runs
    // this); `made` when a new copy is in place.
    Outcome backUpNow();

    // What the last check found wrong with the data file; empty while sound.
    QString damage() const;
    // The folder the copies go to.
    const std::string& folder() const { return m_folder; }

    // Of the copies' dates (YYYY-MM-DD), those to keep on `today`.
    static std::vector<std::string> datesToKeep(std::vector<std::string> dates,
                                                const std::string& today);

signals:
    // damage() changed; emitted on the thread that owns the object.
    void damageChanged();

private:
    void run(std::chrono::milliseconds delay);
    void setDamage(const std::string& damage);
    void prune(const std::string& today) const;
    bool stopping() const;

    std::string m_path;
    std::string m_folder;
    std::string m_stem;
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QString m_damage;
    std::thread m_thread;
};
