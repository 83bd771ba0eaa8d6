#include "platform/kde/KdeFocusSource.h"

#include "platform/UnavailableFocusSource.h"
#include "platform/UnmanagedWindow.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/kde/KdeLog.h"
#include "platform/wayland/AppIdResolver.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <cerrno>
#include <csignal>

namespace {

QString executableOf(qint64 pid)
{
    return pid > 0 ? QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath()
                   : QString();
}

// Nothing active for less than this is the step between two windows; after
// longer the tracker has ended its session, and the same application coming
// back is an activation again.
constexpr std::chrono::milliseconds emptyGrace{1000};

// One application, though perhaps in another process (a second terminal, a
// browser's helper). Only a window we know nothing of is told by its process.
bool sameApplication(const RunningApplication& a, const RunningApplication& b)
{
    const QString idA = a.bundleID.value_or(QString());
    const QString idB = b.bundleID.value_or(QString());
    if (idA.isEmpty() || idB.isEmpty())
        return idA.isEmpty() && idB.isEmpty() && a.pid == b.pid;
    return idA == idB;
}

bool isAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

KdeFocusSource::KdeFocusSource(const QDBusConnection& bus, std::unique_ptr<WindowServices> windows,
                               QObject* parent)
    : FocusSource(std::move(windows), parent), m_bus(bus),
      m_index(std::make_unique<DesktopEntryIndex>()),
      m_resolver(std::make_unique<AppIdResolver>(*m_index)), m_script(bus)
{
    connect(m_index.get(), &DesktopEntryIndex::changed, this, [this] { m_resolver->clearIcons(); });
    connect(&m_receiver, &KWinReceiver::windowActivated, this, &KdeFocusSource::windowActivated);
    connect(&m_receiver, &KWinReceiver::noWindowActive, this, &KdeFocusSource::noWindowActive);
    connect(&m_script, &KWinScript::loaded, this, [this] {
        setFollowing(true);
        emit scriptLoaded();
    });
    connect(&m_script, &KWinScript::failed, this, [this] { setFollowing(false); });

    m_registered =
        m_bus.isConnected() && m_bus.registerObject(QLatin1String(KWinReceiver::path), &m_receiver,
                                                    QDBusConnection::ExportScriptableSlots);
    if (!m_registered) {
        qCWarning(chronvelKde, "KWin: no session bus to hear the script on");
        m_failed = true;
        return;
    }
    m_script.load();
}

KdeFocusSource::~KdeFocusSource()
{
    m_script.unload();
    if (m_registered)
        m_bus.unregisterObject(QLatin1String(KWinReceiver::path));
}

QString KdeFocusSource::limitation() const
{
    return m_failed ? UnavailableFocusSource::activeWindowHiddenText() : QString();
}

void KdeFocusSource::setFollowing(bool following)
{
    if (m_failed == !following)
        return;
    m_failed = !following;
    if (m_failed && m_front) {
        m_front.reset();
        if (!m_emptySince) {
            m_emptySince = std::chrono::steady_clock::now();
            emit nothingActive(*m_emptySince);
        }
    }
    emit limitationChanged();
}

void KdeFocusSource::windowActivated(const QString& resourceClass, const QString& desktopFileName,
                                     qint64 pid)
{
    // Our own window is never a switch: the user still works in the
    // application that was in front.
    if (pid == QCoreApplication::applicationPid())
        return;
    // The call carries no time; its arrival is the nearest we have.
    const auto at = std::chrono::steady_clock::now();
    RunningApplication app =
        m_resolver->application(resourceClass, desktopFileName, executableOf(pid));
    app.pid = pid;
    if (app.bundleID)
        m_seen.insert(*app.bundleID, app);
    const bool longGap = m_emptySince && at - *m_emptySince >= emptyGrace;
    m_emptySince.reset();
    if (m_front && sameApplication(*m_front, app) && !longGap) {
        m_front = app; // its process now, for runningApplications()
        return;
    }
    m_front = app;
    app.activatedAt = at;
    emit applicationActivated(app);
}

void KdeFocusSource::noWindowActive()
{
    if (!m_front || m_emptySince)
        return;
    m_emptySince = std::chrono::steady_clock::now();
    emit nothingActive(*m_emptySince);
}

void KdeFocusSource::keepFromFocus(QWindow* window)
{
    UnmanagedWindow::apply(window);
    FocusSource::keepFromFocus(window);
}

std::optional<RunningApplication> KdeFocusSource::frontmostApplication() const
{
    if (m_emptySince)
        return std::nullopt;
    return m_front;
}

QList<RunningApplication> KdeFocusSource::runningApplications() const
{
    // KWin tells us only of activations: the programs seen so far that still run.
    QList<RunningApplication> out;
    for (const RunningApplication& app : m_seen) {
        if (isAlive(app.pid))
            out << app;
    }
    return out;
}

std::optional<QString> KdeFocusSource::applicationPath(const QString& bundleID) const
{
    const DesktopEntryIndex::Entry* entry = m_index->find(bundleID);
    return entry ? std::optional<QString>(entry->path()) : std::nullopt;
}

const AppNames* KdeFocusSource::applicationNames() const
{
    return &m_index->names();
}

QIcon KdeFocusSource::iconForFile(const QString& path) const
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return QIcon::fromTheme(QMimeDatabase().mimeTypeForFile(path).iconName());
    return m_resolver->entryIcon(path);
}

bool KdeFocusSource::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
