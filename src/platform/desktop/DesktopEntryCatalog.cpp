/*
 * Reads the .desktop files under a list of directories into a catalog and tells which application
 * an id or a window belongs to. read() runs scanDirectory() on each directory in order, earlier
 * ones winning an id, and then buildLookups(), which sorts lists of positions into m_files.
 * Lookups binary-search those lists, so m_files must not be reordered or changed afterwards. Given
 * a previous catalog of the same locale, files that have not changed are copied from it instead of
 * being parsed again.
 */
#include "platform/desktop/DesktopEntryCatalog.h"

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DesktopExec.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {

bool nameKey(QByteArrayView key)
{
    return key == QByteArrayView("Name") || key.startsWith("Name[");
}

// The keys a reading uses; the rest of an entry (comments, keywords, actions,
// their translations) is never decoded.
bool usedKey(QByteArrayView key)
{
    for (const char* used : {"Type", "Hidden", "NoDisplay", "Terminal", "Exec", "StartupWMClass"}) {
        if (key == QByteArrayView(used))
            return true;
    }
    return nameKey(key);
}

// The positions whose key equals key, in a list sorted by key and position.
template <typename KeyOf>
std::pair<QList<int>::const_iterator, QList<int>::const_iterator>
equalRange(const QList<int>& sorted, const QString& key, KeyOf keyOf)
{
    // Needs a list already sorted by the same key. An absent key gives two equal iterators, which
    // callers test as "no match".
    const auto first =
        std::partition_point(sorted.cbegin(), sorted.cend(), [&](int i) { return keyOf(i) < key; });
    return {first,
            std::partition_point(first, sorted.cend(), [&](int i) { return keyOf(i) == key; })};
}

} // namespace

QString DesktopEntryCatalog::Entry::path() const
{
    // relative is stored only where it differs from the id, so a null one means that the id is
    // also the file's name under root.
    return root + u'/' + (relative.isNull() ? id : relative) + QLatin1String(".desktop");
}

std::optional<QString> DesktopEntryCatalog::Entry::name(const QString& wanted) const
{
    if (wanted == locale)
        return localName;
    // The environment names another locale than the one this was read for;
    // the translations were not kept, the file has them.
    const std::optional<DesktopEntry> desktop = DesktopEntry::load(path(), nameKey);
    // If the file can no longer be loaded, the name in the reading's own locale is better than
    // none.
    return desktop ? desktop->localized(QStringLiteral("Name"), wanted) : localName;
}

std::shared_ptr<const DesktopEntryCatalog>
DesktopEntryCatalog::read(const QStringList& dirs, const QString& locale,
                          const DesktopEntryCatalog* previous)
{
    auto catalog = std::make_shared<DesktopEntryCatalog>();
    catalog->m_locale = locale;
    // Names chosen for another locale would be wrong now.
    if (previous && previous->m_locale != locale)
        previous = nullptr;
    // Collected once per reading, so that resolving each entry's program need not search PATH
    // again.
    const QHash<QString, QString> onPath = DesktopExec::programsOnPath();
    QSet<QString> seen; // ids taken by an earlier directory, hidden ones too
    for (const QString& dir : dirs) {
        catalog->scanDirectory(dir, seen, previous, onPath);
        // A missing directory is represented by its parent, where its creation would show; if that
        // is missing too, nothing is watched for it.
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
    // Two missing directories may share a parent, which would then be listed twice.
    catalog->watchPaths.removeDuplicates();
    catalog->buildLookups();
    return catalog;
}

void DesktopEntryCatalog::scanDirectory(const QString& root, QSet<QString>& seen,
                                        const DesktopEntryCatalog* previous,
                                        const QHash<QString, QString>& onPath)
{
    QStringList files;
    // By suffix rather than by a name filter: a filter is a regular
    // expression, the only one the program would compile, and it would bring
    // the expression library and its compiled code into memory for good.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = it.next();
        if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
            files << std::move(path);
    }
    // Iteration order is unspecified, and two files can yield one id: "a-b.desktop" and
    // "a/b.desktop" both give "a-b". Sorting makes the winner repeatable, here the first, as '-'
    // sorts before '/'.
    std::sort(files.begin(), files.end());

    const QDir rootDir(root);
    const QString prefix = root + u'/';
    m_files.reserve(m_files.size() + files.size());
    for (const QString& path : files) {
        QString id = rootDir.relativeFilePath(path);
        id.chop(8); // ".desktop"
        id.replace(u'/', u'-');
        if (seen.contains(id))
            continue;
        // Taken before the file is examined, so that even an entry that turns out hidden or
        // unusable masks the same id in later directories.
        seen.insert(id);
        id.squeeze();

        // Only regular files (a link to one is fine); the state decides
        // whether the last reading still holds.
        struct stat info = {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Nanoseconds in one number: 2 s and 5 ns become 2000000005, so two writes within a second
        // can still differ.
        const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        // Without a previous reading both iterators are default-made and equal, which leaves
        // cached null. An id occurs at most once per reading, so the first position is the only
        // one.
        const auto [first, last] = previous ? previous->idRange(id) : IdRange();
        const Entry* cached = first == last ? nullptr : &previous->m_files.at(*first);
        // The inode tells a file replaced by another of equal size and time; the path tells an id
        // that now comes from a different directory.
        if (cached && cached->modified == modified && cached->size == info.st_size &&
            cached->inode == info.st_ino && cached->path() == path) {
            m_files.append(*cached); // shares its strings with the previous reading
            continue;
        }
        // Unlisted results are appended as well, so the next reading can reuse them without
        // parsing the file again.
        Entry entry = readFile(path, onPath);
        entry.id = id;
        entry.modified = modified;
        entry.size = info.st_size;
        entry.inode = info.st_ino;
        // The iterator's paths start with the root as given; anything else
        // keeps its own copy of the directory part.
        const bool underRoot = path.startsWith(prefix);
        // With root "/usr/share/applications", the file "kde/foo.desktop" below it gets relative
        // "kde/foo" and id "kde-foo". A path outside the prefix is cut after its last slash, and
        // its root is the part before that slash.
        const qsizetype cut = underRoot ? prefix.size() : path.lastIndexOf(u'/') + 1;
        entry.root = underRoot ? root : path.first(std::max<qsizetype>(cut - 1, 0));
        const QString relative = path.sliced(cut).chopped(8);
        if (relative != id)
            entry.relative = relative;
        m_files.append(std::move(entry));
    }
}

DesktopEntryCatalog::Entry
DesktopEntryCatalog::readFile(const QString& path, const QHash<QString, QString>& onPath) const
{
    Entry entry;
    entry.locale = m_locale;
    const std::optional<DesktopEntry> desktop = DesktopEntry::load(path, usedKey);
    // Returned with listed unset: the entry keeps its place in m_files but is no answer to find()
    // or match().
    if (!desktop || desktop->flag(QStringLiteral("Hidden")) ||
        desktop->value(QStringLiteral("Type")) != QLatin1String("Application"))
        return entry;
    entry.listed = true;
    entry.noDisplay = desktop->flag(QStringLiteral("NoDisplay"));
    entry.startupClass = desktop->value(QStringLiteral("StartupWMClass"));
    entry.localName = desktop->localized(QStringLiteral("Name"), m_locale);
    // A terminal program's windows belong to the terminal, not to it.
    if (!desktop->flag(QStringLiteral("Terminal")))
        entry.executable = DesktopExec::program(*desktop, onPath);
    return entry;
}

DesktopEntryCatalog::IdRange DesktopEntryCatalog::idRange(const QString& id) const
{
    return equalRange(m_byId, id, [this](int i) -> const QString& { return m_files.at(i).id; });
}

void DesktopEntryCatalog::buildLookups()
{
    m_files.squeeze();
    // The sort is stable, so positions with equal keys stay ascending, which is reading order.
    // best() relies on this to prefer earlier directories.
    const auto sortBy = [this](QList<int>& positions, auto keyOf) {
        positions.squeeze();
        std::stable_sort(positions.begin(), positions.end(),
                         [&](int a, int b) { return keyOf(m_files.at(a)) < keyOf(m_files.at(b)); });
    };
    for (int i = 0; i < int(m_files.size()); ++i) {
        const Entry& entry = m_files.at(i);
        // Unlisted entries belong here too, since the next reading looks for its cached files by
        // id. Whoever searches this list for an application must check listed.
        m_byId.append(i);
        if (!entry.listed)
            continue;
        if (!entry.startupClass.isEmpty())
            m_byClass.append(i);
        if (!entry.executable.isEmpty())
            m_byExecutable.append(i);
        // Only ids with capitals need a lowered copy; the others are found through m_byId.
        if (QString lower = entry.id.toLower(); lower != entry.id)
            m_byLowerId.append({std::move(lower), i});
    }
    sortBy(m_byId, [](const Entry& e) -> const QString& { return e.id; });
    sortBy(m_byClass, [](const Entry& e) -> const QString& { return e.startupClass; });
    sortBy(m_byExecutable, [](const Entry& e) -> const QString& { return e.executable; });
    m_byLowerId.squeeze();
    std::stable_sort(m_byLowerId.begin(), m_byLowerId.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Takes the first candidate that is not NoDisplay, or else simply the first; null for an empty
// range. Of positions 4 (NoDisplay) and 7, it picks 7.
const DesktopEntryCatalog::Entry* DesktopEntryCatalog::best(QList<int>::const_iterator begin,
                                                            QList<int>::const_iterator end) const
{
    for (auto it = begin; it != end; ++it) {
        if (!m_files.at(*it).noDisplay)
            return &m_files.at(*it);
    }
    return begin == end ? nullptr : &m_files.at(*begin);
}

const DesktopEntryCatalog::Entry*
DesktopEntryCatalog::firstWithLowerId(const QString& lowerId) const
{
    // The id itself in lower case, or the first id with capitals that lowers
    // to it, whichever was read first.
    const auto [first, last] = idRange(lowerId);
    // -1 stands for no match so far.
    int found = first == last || !m_files.at(*first).listed ? -1 : *first;
    const auto mixed = std::lower_bound(
        m_byLowerId.cbegin(), m_byLowerId.cend(), lowerId,
        [](const std::pair<QString, int>& pair, const QString& key) { return pair.first < key; });
    // The stable sort puts the lowest position first among equal keys, so one comparison settles
    // it: with "Foo" at 3 and "foo" at 8, found goes from 8 to 3.
    if (mixed != m_byLowerId.cend() && mixed->first == lowerId &&
        (found < 0 || mixed->second < found))
        found = mixed->second;
    return found < 0 ? nullptr : &m_files.at(found);
}

// Tries the clues in a fixed order: StartupWMClass compared exactly, then the id regardless of
// case, then the executable. The first step that finds an entry ends the search, even if that
// entry is NoDisplay.
const DesktopEntryCatalog::Entry* DesktopEntryCatalog::match(const QString& wmClass,
                                                             const QString& wmInstance,
                                                             const QString& executable) const
{
    const auto classOf = [this](int i) -> const QString& { return m_files.at(i).startupClass; };
    for (const QString& name : {wmClass, wmInstance}) {
        if (name.isEmpty())
            continue;
        const auto [first, last] = equalRange(m_byClass, name, classOf);
        if (const Entry* entry = best(first, last))
            return entry;
    }
    // Unlike the loop above, this gathers the hits of both names before choosing, so a visible
    // entry found by the instance beats a NoDisplay one found by the class. Subtracting the start
    // of m_files turns the entry's pointer back into its position.
    QList<int> byId;
    for (const QString& name : {wmClass, wmInstance}) {
        if (const Entry* entry = name.isEmpty() ? nullptr : firstWithLowerId(name.toLower()))
            byId.append(int(entry - m_files.constData()));
    }
    if (const Entry* entry = best(byId.cbegin(), byId.cend()))
        return entry;
    if (executable.isEmpty())
        return nullptr;
    const auto [first, last] =
        equalRange(m_byExecutable, executable,
                   [this](int i) -> const QString& { return m_files.at(i).executable; });
    return best(first, last);
}

const DesktopEntryCatalog::Entry* DesktopEntryCatalog::find(const QString& id) const
{
    // The id must match exactly, case included, and a hidden or invalid entry is answered like an
    // absent one.
    const auto [first, last] = idRange(id);
    return first == last || !m_files.at(*first).listed ? nullptr : &m_files.at(*first);
}
