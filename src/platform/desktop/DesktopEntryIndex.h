#pragma once

#include "platform/desktop/DesktopEntry.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

// The installed applications: every .desktop file under the applications
// directories of the XDG data dirs, indexed once and again only when one of
// those directories changes. Finds the entry that describes a window.
class DesktopEntryIndex final : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString id;   // "a-b" for applications/a/b.desktop
        QString path; // the .desktop file
        DesktopEntry desktop;
        QString executable; // the Exec program, absolute and canonical, or empty
        bool noDisplay = false;
    };

    explicit DesktopEntryIndex(QObject* parent = nullptr);

    // The entry for a window of this WM_CLASS whose process runs executable:
    // StartupWMClass equal to the class, then to the instance; then the id
    // equal to the class or the instance, ignoring case; then the Exec
    // program. At each step an entry shown in menus wins over a NoDisplay one.
    const Entry* match(const QString& wmClass, const QString& wmInstance,
                       const QString& executable) const;
    const Entry* find(const QString& id) const;

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS, read afresh.
    static QStringList applicationDirs();

    // Reads every directory again now.
    void refresh();

signals:
    // After the entries were read again.
    void changed();

private:
    void scanDirectory(const QString& root, QSet<QString>& seen);
    void add(Entry entry);
    void watch(const QStringList& dirs);
    void directoryChanged(const QString& path);
    const Entry* best(const QList<int>& candidates) const;

    QList<Entry> m_entries;
    QHash<QString, int> m_byId;
    QHash<QString, int> m_byLowerId;
    QHash<QString, QList<int>> m_byStartupClass;
    QHash<QString, QList<int>> m_byExecutable;
    QFileSystemWatcher m_watcher;
    QStringList m_missing; // applications directories that did not exist
    QTimer m_rescan;       // single shot: a burst of changes costs one scan
};
