#pragma once

#include "platform/desktop/DesktopEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <memory>

// One reading of the applications directories: the entries and the lookups
// over them. Built off the GUI thread and then used whole, never changed.
class DesktopEntryCatalog final {
public:
    struct Entry {
        QString id;           // "a-b" for applications/a/b.desktop
        QString path;         // the .desktop file
        DesktopEntry desktop; // only the keys matching and naming use
        QString executable;   // the Exec program, absolute and canonical, or empty
        bool noDisplay = false;
    };

    // What a file was when it was last parsed: an unchanged file is not
    // parsed again.
    struct FileState {
        qint64 modified = 0; // ns
        qint64 size = 0;
        quint64 inode = 0;
        std::optional<DesktopEntry> desktop;
        QString executable;
    };
    using Cache = QHash<QString, FileState>;

    // Reads every directory; cache holds the files of the previous reading
    // and is left holding this one's.
    static std::shared_ptr<const DesktopEntryCatalog> read(const QStringList& dirs, Cache& cache);

    const Entry* match(const QString& wmClass, const QString& wmInstance,
                       const QString& executable) const;
    const Entry* find(const QString& id) const;

    // The directories to watch, and the applications directories that did
    // not exist (their creation shows in their parent, which is watched).
    QStringList watchPaths;
    QStringList missing;

private:
    void scanDirectory(const QString& root, QSet<QString>& seen, const Cache& old, Cache& next,
                       const QHash<QString, QString>& onPath);
    void add(Entry entry);
    const Entry* best(const QList<int>& candidates) const;

    QList<Entry> m_entries;
    QHash<QString, int> m_byId;
    QHash<QString, int> m_byLowerId;
    QHash<QString, QList<int>> m_byStartupClass;
    QHash<QString, QList<int>> m_byExecutable;
};
