#include "platform/desktop/DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace {

// The program an Exec line starts, skipping an "env VAR=value" prefix.
QString execProgram(const DesktopEntry& desktop)
{
    const QStringList args = desktop.execArguments();
    qsizetype i = 0;
    if (i < args.size() && QFileInfo(args.at(i)).fileName() == QLatin1String("env")) {
        ++i;
        while (i < args.size() && args.at(i).contains(u'=') && !args.at(i).startsWith(u'='))
            ++i;
    }
    if (i >= args.size())
        return {};
    QString program = args.at(i);
    if (!QFileInfo(program).isAbsolute())
        program = QStandardPaths::findExecutable(program);
    return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
}

QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex(QObject* parent) : QObject(parent)
{
    m_rescan.setSingleShot(true);
    m_rescan.setInterval(100);
    connect(&m_rescan, &QTimer::timeout, this, &DesktopEntryIndex::refresh);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &DesktopEntryIndex::directoryChanged);
    refresh();
}

QStringList DesktopEntryIndex::applicationDirs()
{
    QStringList dirs{envOr("XDG_DATA_HOME", QDir::homePath() + QLatin1String("/.local/share"))};
    const QString dataDirs = envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        dirs << dir;
    for (QString& dir : dirs)
        dir = QDir::cleanPath(dir + QLatin1String("/applications"));
    dirs.removeDuplicates();
    return dirs;
}

void DesktopEntryIndex::refresh()
{
    m_entries.clear();
    m_byId.clear();
    m_byLowerId.clear();
    m_byStartupClass.clear();
    m_byExecutable.clear();

    const QStringList dirs = applicationDirs();
    QSet<QString> seen; // ids taken by an earlier directory, hidden ones too
    for (const QString& dir : dirs)
        scanDirectory(dir, seen);
    watch(dirs);
    emit changed();
}

void DesktopEntryIndex::scanDirectory(const QString& root, QSet<QString>& seen)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());

    const QDir rootDir(root);
    for (const QString& path : files) {
        QString id = rootDir.relativeFilePath(path);
        id.chop(8); // ".desktop"
        id.replace(u'/', u'-');
        if (seen.contains(id))
            continue;
        seen.insert(id);
        std::optional<DesktopEntry> desktop = DesktopEntry::load(path);
        if (!desktop || desktop->flag(QStringLiteral("Hidden")) ||
            desktop->value(QStringLiteral("Type")) != QLatin1String("Application"))
            continue;
        Entry entry{id, path, *desktop, {}, desktop->flag(QStringLiteral("NoDisplay"))};
        // A terminal program's windows belong to the terminal, not to it.
        if (!desktop->flag(QStringLiteral("Terminal")))
            entry.executable = execProgram(*desktop);
        add(std::move(entry));
    }
}

void DesktopEntryIndex::add(Entry entry)
{
    const int index = int(m_entries.size());
    m_byId.insert(entry.id, index);
    if (!m_byLowerId.contains(entry.id.toLower()))
        m_byLowerId.insert(entry.id.toLower(), index);
    const QString startupClass = entry.desktop.value(QStringLiteral("StartupWMClass"));
    if (!startupClass.isEmpty())
        m_byStartupClass[startupClass].append(index);
    if (!entry.executable.isEmpty())
        m_byExecutable[entry.executable].append(index);
    m_entries.append(std::move(entry));
}

void DesktopEntryIndex::directoryChanged(const QString& path)
{
    // A data directory is watched only for its missing applications
    // directory; other programs write there often.
    for (const QString& missing : std::as_const(m_missing)) {
        if (QFileInfo(missing).path() == path && !QFileInfo(missing).isDir())
            return;
    }
    m_rescan.start();
}

void DesktopEntryIndex::watch(const QStringList& dirs)
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_missing.clear();
    QStringList paths;
    for (const QString& dir : dirs) {
        if (!QFileInfo(dir).isDir()) {
            m_missing << dir;
            // Not there yet: its creation shows in the data directory.
            const QString parent = QFileInfo(dir).path();
            if (QFileInfo(parent).isDir())
                paths << parent;
            continue;
        }
        paths << dir;
        QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
    }
    paths.removeDuplicates();
    if (!paths.isEmpty())
        m_watcher.addPaths(paths);
}

const DesktopEntryIndex::Entry* DesktopEntryIndex::best(const QList<int>& candidates) const
{
    for (int index : candidates) {
        if (!m_entries.at(index).noDisplay)
            return &m_entries.at(index);
    }
    return candidates.isEmpty() ? nullptr : &m_entries.at(candidates.first());
}

const DesktopEntryIndex::Entry* DesktopEntryIndex::match(const QString& wmClass,
                                                         const QString& wmInstance,
                                                         const QString& executable) const
{
    for (const QString& name : {wmClass, wmInstance}) {
        if (name.isEmpty())
            continue;
        if (const Entry* entry = best(m_byStartupClass.value(name)))
            return entry;
    }
    QList<int> byId;
    for (const QString& name : {wmClass, wmInstance}) {
        const auto it = m_byLowerId.constFind(name.toLower());
        if (!name.isEmpty() && it != m_byLowerId.constEnd())
            byId.append(*it);
    }
    if (const Entry* entry = best(byId))
        return entry;
    return executable.isEmpty() ? nullptr : best(m_byExecutable.value(executable));
}

const DesktopEntryIndex::Entry* DesktopEntryIndex::find(const QString& id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.constEnd() ? nullptr : &m_entries.at(*it);
}
