#include "platform/desktop/DesktopEntryCatalog.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {

// The keys matching and naming use; the rest of an entry (comments,
// keywords, actions, their translations) is never kept.
bool usedKey(QByteArrayView key)
{
    for (const char* used :
         {"Type", "Hidden", "NoDisplay", "Terminal", "Exec", "StartupWMClass", "Name"}) {
        if (key == QByteArrayView(used))
            return true;
    }
    return key.startsWith("Name[");
}

// The programs on PATH, each name with the first directory that holds it, as
// a shell finds them: one listing per directory instead of a search of every
// directory for every entry's Exec.
QHash<QString, QString> programsOnPath()
{
    QHash<QString, QString> programs;
    const QStringList dirs = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden);
        while (it.hasNext()) {
            it.next();
            if (!programs.contains(it.fileName()))
                programs.insert(it.fileName(), it.filePath());
        }
    }
    return programs;
}

// The program an Exec line starts, skipping an "env VAR=value" prefix.
QString execProgram(const DesktopEntry& desktop, const QHash<QString, QString>& onPath)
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
    if (!QFileInfo(program).isAbsolute()) {
        program = program.contains(u'/') ? QString() : onPath.value(program);
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            return {};
    }
    return QFileInfo(program).canonicalFilePath();
}

} // namespace

std::shared_ptr<const DesktopEntryCatalog> DesktopEntryCatalog::read(const QStringList& dirs,
                                                                     Cache& cache)
{
    auto catalog = std::make_shared<DesktopEntryCatalog>();
    Cache next;
    const QHash<QString, QString> onPath = programsOnPath();
    QSet<QString> seen; // ids taken by an earlier directory, hidden ones too
    for (const QString& dir : dirs) {
        catalog->scanDirectory(dir, seen, cache, next, onPath);
        if (!QFileInfo(dir).isDir()) {
            catalog->missing << dir;
            const QString parent = QFileInfo(dir).path();
            if (QFileInfo(parent).isDir())
                catalog->watchPaths << parent;
            continue;
        }
        catalog->watchPaths << dir;
        QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            catalog->watchPaths << it.next();
    }
    catalog->watchPaths.removeDuplicates();
    cache = std::move(next);
    return catalog;
}

void DesktopEntryCatalog::scanDirectory(const QString& root, QSet<QString>& seen, const Cache& old,
                                        Cache& next, const QHash<QString, QString>& onPath)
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

        // Only regular files (a link to one is fine); the state decides
        // whether the last parse still holds.
        struct stat info = {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        FileState state;
        state.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        state.size = info.st_size;
        state.inode = info.st_ino;
        const auto cached = old.constFind(path);
        if (cached != old.constEnd() && cached->modified == state.modified &&
            cached->size == state.size && cached->inode == state.inode) {
            state = *cached;
        } else {
            state.desktop = DesktopEntry::load(path, usedKey);
            // A terminal program's windows belong to the terminal, not to it.
            if (state.desktop && !state.desktop->flag(QStringLiteral("Terminal")))
                state.executable = execProgram(*state.desktop, onPath);
        }
        next.insert(path, state);

        const std::optional<DesktopEntry>& desktop = state.desktop;
        if (!desktop || desktop->flag(QStringLiteral("Hidden")) ||
            desktop->value(QStringLiteral("Type")) != QLatin1String("Application"))
            continue;
        add(Entry{id, path, *desktop, state.executable,
                  desktop->flag(QStringLiteral("NoDisplay"))});
    }
}

void DesktopEntryCatalog::add(Entry entry)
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

const DesktopEntryCatalog::Entry* DesktopEntryCatalog::best(const QList<int>& candidates) const
{
    for (int index : candidates) {
        if (!m_entries.at(index).noDisplay)
            return &m_entries.at(index);
    }
    return candidates.isEmpty() ? nullptr : &m_entries.at(candidates.first());
}

const DesktopEntryCatalog::Entry* DesktopEntryCatalog::match(const QString& wmClass,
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

const DesktopEntryCatalog::Entry* DesktopEntryCatalog::find(const QString& id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.constEnd() ? nullptr : &m_entries.at(*it);
}
