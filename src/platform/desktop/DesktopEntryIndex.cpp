#include "platform/desktop/DesktopEntryIndex.h"

#include "platform/memory/FreeMemory.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>

namespace {

QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// How long start-up waits for the first reading; past it, windows are named
// from their class until the reading arrives.
constexpr auto firstScanWait = std::chrono::seconds(3);

} // namespace

DesktopEntryIndex::DesktopEntryIndex(QObject* parent)
    : QObject(parent), m_catalog(std::make_shared<DesktopEntryCatalog>())
{
    m_rescan.setSingleShot(true);
    m_rescan.setInterval(100);
    connect(&m_rescan, &QTimer::timeout, this, &DesktopEntryIndex::startScan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &DesktopEntryIndex::directoryChanged);
    m_firstDeadline = std::chrono::steady_clock::now() + firstScanWait;
    startScan();
}

DesktopEntryIndex::~DesktopEntryIndex()
{
    if (m_worker.joinable())
        m_worker.join();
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
    startScan();
    while (m_scanning)
        waitForScan();
}

void DesktopEntryIndex::startScan()
{
    if (m_scanning) {
        m_again = true; // the running scan may have missed this change
        return;
    }
    if (m_worker.joinable())
        m_worker.join();
    m_scanning = true;
    m_workerDone = false;
    // The catalog in use is the last reading: its unchanged files are not
    // parsed again. The environment is read here, on the GUI thread.
    m_worker = std::thread([this, dirs = applicationDirs(), locale = DesktopEntry::messagesLocale(),
                            previous = m_catalog] {
        std::shared_ptr<const DesktopEntryCatalog> catalog =
            DesktopEntryCatalog::read(dirs, locale, previous.get());
        // A reading frees far more than it keeps (every path listed, every
        // file's text), spread among what it keeps: the allocator would hold
        // those pages resident until the next reading.
        returnFreeMemory();
        {
            const std::lock_guard lock(m_mutex);
            m_result = std::move(catalog);
        }
        m_workerDone = true;
        QMetaObject::invokeMethod(this, &DesktopEntryIndex::finishScan, Qt::QueuedConnection);
    });
}

void DesktopEntryIndex::waitForScan()
{
    if (m_worker.joinable())
        m_worker.join();
    finishScan();
}

const DesktopEntryCatalog& DesktopEntryIndex::catalog() const
{
    if (!m_firstTaken) {
        // Nothing has been answered from the empty catalog yet, so taking the
        // first reading here changes no answer anyone holds: no signal.
        auto* self = const_cast<DesktopEntryIndex*>(this);
        while (!m_workerDone && std::chrono::steady_clock::now() < m_firstDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        self->m_firstTaken = true;
        if (m_workerDone) {
            std::shared_ptr<const DesktopEntryCatalog> result;
            {
                const std::lock_guard lock(self->m_mutex);
                result = std::move(self->m_result);
            }
            if (result)
                self->adopt(std::move(result));
        }
    }
    return *m_catalog;
}

void DesktopEntryIndex::finishScan()
{
    std::shared_ptr<const DesktopEntryCatalog> result;
    {
        const std::lock_guard lock(m_mutex);
        result = std::move(m_result);
        m_result.reset();
    }
    // Null when a waiting refresh() or the first question took it already.
    if (result) {
        m_firstTaken = true;
        adopt(std::move(result));
        emit changed();
    }
    if (m_again && !m_scanning) {
        m_again = false;
        startScan();
    }
}

void DesktopEntryIndex::adopt(std::shared_ptr<const DesktopEntryCatalog> result)
{
    if (m_worker.joinable())
        m_worker.join();
    m_previous = std::move(m_catalog);
    m_catalog = std::move(result);
    m_scanning = false;

    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_missing = m_catalog->missing;
    if (!m_catalog->watchPaths.isEmpty())
        m_watcher.addPaths(m_catalog->watchPaths);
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
