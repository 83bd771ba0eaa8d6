#pragma once

#include "platform/desktop/AppNames.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DesktopEntryCatalog.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

// The installed applications: every .desktop file under the applications
// directories of the XDG data dirs, read again only when one of those
// directories changes. The reading runs off the GUI thread and replaces the
// catalog whole when it is done; a file that did not change is not parsed
// again. Finds the entry that describes a window.
class DesktopEntryIndex final : public QObject {
    Q_OBJECT
public:
    using Entry = DesktopEntryCatalog::Entry;

    // Starts the first reading and returns at once: the program shows its
    // windows while the entries are read. The first question waits for that
    // reading a bounded time: a huge or hostile applications directory delays
    // an answer by at most that.
    explicit DesktopEntryIndex(QObject* parent = nullptr);
    ~DesktopEntryIndex() override;

    // The entry for a window of this WM_CLASS whose process runs executable:
    // StartupWMClass equal to the class, then to the instance; then the id
    // equal to the class or the instance, ignoring case; then the Exec
    // program. At each step an entry shown in menus wins over a NoDisplay one.
    const Entry* match(const QString& wmClass, const QString& wmInstance,
                       const QString& executable) const
    {
        return catalog().match(wmClass, wmInstance, executable);
    }
    const Entry* find(const QString& id) const { return catalog().find(id); }

    // The reading in use, whole; it stays valid for as long as the caller
    // holds it, across later readings.
    std::shared_ptr<const DesktopEntryCatalog> snapshot() const
    {
        catalog();
        return m_catalog;
    }
    // The names the views show, answered from this index's readings.
    const AppNames& names() const { return m_names; }

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS, read afresh.
    static QStringList applicationDirs();

    // Reads every directory again and waits for it.
    void refresh();
    // A reading is under way (the catalog in use is the one before it).
    bool isReading() const { return m_scanning; }

signals:
    // After the entries were read again.
    void changed();

private:
    void startScan();
    void waitForScan();
    void finishScan();
    void directoryChanged(const QString& path);
    void adopt(std::shared_ptr<const DesktopEntryCatalog> result);
    // The catalog in use; before the first reading has been taken, waits for it.
    const DesktopEntryCatalog& catalog() const;

    std::shared_ptr<const DesktopEntryCatalog> m_catalog;
    // The one before, kept so that an entry found just before a swap stays valid
    // while its caller uses it.
    std::shared_ptr<const DesktopEntryCatalog> m_previous;
    std::thread m_worker;
    std::mutex m_mutex;
    std::shared_ptr<const DesktopEntryCatalog> m_result; // under m_mutex
    std::atomic<bool> m_workerDone = false;
    bool m_scanning = false;
    bool m_again = false;
    bool m_firstTaken = false;
    std::chrono::steady_clock::time_point m_firstDeadline;
    QFileSystemWatcher m_watcher;
    QStringList m_missing; // applications directories that did not exist
    QTimer m_rescan;       // single shot: a burst of changes costs one scan
    AppNames m_names{[this] { return snapshot(); }};
};
