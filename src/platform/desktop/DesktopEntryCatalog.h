#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

// One reading of the applications directories: the entries and the lookups
// over them. Built off the GUI thread and then used whole, never changed.
// Thousands of entries are kept at once, so each keeps only what matching and
// naming use, and the lookups are sorted lists of positions rather than hashes.
class DesktopEntryCatalog final {
public:
    // One .desktop file as it was read.
    struct Entry {
        QString id; // "a-b" for applications/a/b.desktop
        // The file is root/relative.desktop, relative being the id unless
        // given. Thousands of paths share their root this way.
        QString root;
        QString relative;
        QString startupClass; // StartupWMClass
        QString executable;   // the Exec program, absolute and canonical, or empty
        // Name as chosen for locale; a reading keeps no other translation.
        std::optional<QString> localName;
        QString locale;
        // What the file was when it was read: an unchanged file is not parsed again.
        qint64 modified = 0; // ns
        qint64 size = 0;
        quint64 inode = 0;
        bool listed = false; // an application entry that is not Hidden
        bool noDisplay = false;

        QString path() const;

        // The Name for locale ("ll_CC.ENCODING@MODIFIER"), chosen as
        // DesktopEntry::localized() chooses it.
        std::optional<QString> name(const QString& locale) const;
    };

    // Reads every directory, naming the entries for locale. A file that did
    // not change since previous read it is taken from there.
    static std::shared_ptr<const DesktopEntryCatalog>
    read(const QStringList& dirs, const QString& locale, const DesktopEntryCatalog* previous);

    const Entry* match(const QString& wmClass, const QString& wmInstance,
                       const QString& executable) const;
    const Entry* find(const QString& id) const;

    // The directories to watch, and the applications directories that did
    // not exist (their creation shows in their parent, which is watched).
    QStringList watchPaths;
    QStringList missing;

private:
    void scanDirectory(const QString& root, QSet<QString>& seen,
                       const DesktopEntryCatalog* previous, const QHash<QString, QString>& onPath);
    Entry readFile(const QString& path, const QHash<QString, QString>& onPath) const;
    void buildLookups();
    const Entry* best(QList<int>::const_iterator begin, QList<int>::const_iterator end) const;
    const Entry* firstWithLowerId(const QString& lowerId) const;
    using IdRange = std::pair<QList<int>::const_iterator, QList<int>::const_iterator>;
    IdRange idRange(const QString& id) const;

    QString m_locale;
    // Every file read, listed or not (a hidden one is not parsed again either).
    QList<Entry> m_files;
    // Positions in m_files, each sorted by its key and then by position.
    QList<int> m_byId;         // every file: an id is read once
    QList<int> m_byClass;      // listed entries with a StartupWMClass
    QList<int> m_byExecutable; // listed entries with a program
    // The lower-case form of the listed ids that have capitals; an id
    // already in lower case is found through m_byId.
    QList<std::pair<QString, int>> m_byLowerId;
};
