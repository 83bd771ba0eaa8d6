#pragma once

#include "devices/DeviceSettings.h"
#include "devices/MonthFiles.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CopyWriter;

// Keeps this computer's copy of its sessions in <folder>/<device id>/: one
// SQLite file per month and device.json. Works on a thread of its own (the
// GUI never waits on the folder, which may be on a slow or full disk) and
// writes only when the data file changed, at most once per interval, and
// only the months whose rows changed; at quit one last round is given a
// bounded time. A folder that is missing or cannot be written never stops
// tracking: problem() says why, and the next round tries again.
class DeviceCopier final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes defaultInterval{5};

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    DeviceCopier(DeviceSettings settings, QString deviceId, QString livePath,
                 std::chrono::milliseconds interval = defaultInterval, Clock clock = {},
                 QObject* parent = nullptr);
    ~DeviceCopier() override;

    bool isEnabled() const { return m_settings.isEnabled(); }
    // The folder this device writes to.
    QString deviceFolder() const;
    // Empty while copies are written; otherwise why they are not.
    QString problem() const;
    // The same for the views, in English or Chinese.
    QString problemText(bool chinese) const;

    // The first round (every month compared) starts at once; later rounds
    // follow every interval.
    void start();
    // One last round, waited for at most the timeout; then the thread ends.
    void finish(std::chrono::milliseconds timeout = std::chrono::seconds(1));
    // Asks for a round now that compares every month (after removals).
    void requestFullRound();

signals:
    void problemChanged();
    // After a round that wrote or removed at least one file.
    void copied();

private:
    // usual: today's and yesterday's files, when the data file changed;
    // check: at start and daily, what may have changed since device.json;
    // full: every file compared with the data file.
    enum class Kind { usual, check, full };
    void run();
    bool round(CopyWriter& writer, Kind kind);
    void setProblem(const QString& problem, const QString& chinese = {});
    void request(bool full);

    DeviceSettings m_settings;
    QString m_deviceId;
    QString m_livePath;
    Clock m_clock;
    QTimer m_timer;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_full = true;
    bool m_stopping = false;
    bool m_idle = true;
    QString m_problem;
    QString m_problemChinese;
    std::unique_ptr<CopyWriter> m_writer;
    MonthFiles::Prints m_prints; // the copier thread's own
    bool m_primed = false;
    std::int64_t m_expectedRows = 0;
    std::thread m_thread;
};
