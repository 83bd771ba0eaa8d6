#include "platform/wayland/WlrFocusSource.h"

#include "platform/UnavailableFocusSource.h"
#include "platform/UnmanagedWindow.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/wayland/AppIdResolver.h"
#include "platform/wayland/SwayWindowRules.h"
#include "platform/wayland/WaylandLog.h"
#include "platform/wayland/WlrToplevelList.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QSet>
#include <QWindow>

namespace {

// Nothing active for less than this is the step between two windows (sway
// says so between two workspaces too); after longer the tracker has ended
// its session, and the same program coming back is an activation again.
constexpr std::chrono::milliseconds emptyGrace{1000};

} // namespace

WlrFocusSource::WlrFocusSource(const QByteArray& socketName,
                               std::unique_ptr<WindowServices> windows, QObject* parent)
    : FocusSource(std::move(windows), parent), m_index(std::make_unique<DesktopEntryIndex>()),
      m_resolver(std::make_unique<AppIdResolver>(*m_index)), m_connection(socketName)
{
    connect(m_index.get(), &DesktopEntryIndex::changed, this, [this] { m_resolver->clearIcons(); });
    connect(&m_connection, &WaylandConnection::connectionLost, this, &WlrFocusSource::lose);
    if (const QByteArray sway = SwayWindowRules::socketForOurWindows(); !sway.isEmpty())
        m_sway = std::make_unique<SwayWindowRules>(sway);
    if (!m_connection.isConnected())
        return;
    m_toplevels = std::make_unique<WlrToplevelList>(m_connection);
    if (!m_toplevels->isAvailable()) {
        qCDebug(chronvelWayland, "Wayland: the compositor does not offer wlr-foreign-toplevel");
        return;
    }
    connect(m_toplevels.get(), &WlrToplevelList::changed, this, &WlrFocusSource::update);
    if (const auto active = m_toplevels->active())
        m_frontAppId = active->appId;
}

WlrFocusSource::~WlrFocusSource()
{
    // The list sends its destroy requests over the connection.
    m_toplevels.reset();
}

bool WlrFocusSource::isFollowingFocus() const
{
    return m_connection.isConnected() && m_toplevels && m_toplevels->isAvailable();
}

QString WlrFocusSource::limitation() const
{
    return isFollowingFocus() ? QString() : UnavailableFocusSource::activeWindowHiddenText();
}

void WlrFocusSource::update()
{
    if (!m_toplevels->isAvailable())
        return lose();
    placeOurNewWindows();
    const auto active = m_toplevels->active();
    const auto since = m_connection.batchArrival();
    // Our own window is never a switch: the user still works in the
    // application that was in front.
    if (active && isOwn(active->appId))
        return;
    if (!active) {
        if (m_frontAppId && !m_emptySince) {
            m_emptySince = since;
            emit nothingActive(since);
        }
        return;
    }
    const bool longGap = m_emptySince && since - *m_emptySince >= emptyGrace;
    m_emptySince.reset();
    // Two windows of one program are one application: no new session.
    if (m_frontAppId == active->appId && !longGap)
        return;
    m_frontAppId = active->appId;
    RunningApplication app = m_resolver->application(active->appId);
    app.activatedAt = since;
    emit applicationActivated(app);
}

void WlrFocusSource::lose()
{
    // Whatever was active is no longer known to be: better to stop counting.
    if (m_frontAppId) {
        m_frontAppId.reset();
        if (!m_emptySince) {
            m_emptySince = m_connection.batchArrival();
            emit nothingActive(*m_emptySince);
        }
    }
    emit limitationChanged();
}

void WlrFocusSource::keepFromFocus(QWindow* window)
{
    UnmanagedWindow::apply(window);
    if (m_sway)
        m_sway->prepare(window);
    FocusSource::keepFromFocus(window);
}

void WlrFocusSource::placeOurNewWindows()
{
    // sway maps a window at its first frame, after Qt has shown it: the
    // toplevel list naming it is the moment to ask.
    if (!m_sway)
        return;
    QList<QString> titles;
    for (const WlrToplevelList::Toplevel& toplevel : m_toplevels->toplevels()) {
        if (isOwn(toplevel.appId))
            titles << toplevel.title;
    }
    m_sway->mapped(titles);
}

std::optional<RunningApplication> WlrFocusSource::frontmostApplication() const
{
    if (!isFollowingFocus())
        return std::nullopt;
    const auto active = m_toplevels->active();
    if (!active)
        return std::nullopt;
    if (isOwn(active->appId))
        return m_frontAppId && !m_emptySince
                   ? std::optional<RunningApplication>(m_resolver->application(*m_frontAppId))
                   : std::nullopt;
    return m_resolver->application(active->appId);
}

bool WlrFocusSource::isOwn(const QString& appId) const
{
    // A Wayland window of ours carries the desktop file name, an XWayland
    // one the application name as its class.
    return !appId.isEmpty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           (appId == QGuiApplication::desktopFileName() ||
            appId == QCoreApplication::applicationName());
}

QList<RunningApplication> WlrFocusSource::runningApplications() const
{
    QList<RunningApplication> out;
    if (!isFollowingFocus())
        return out;
    QSet<QString> seen;
    for (const WlrToplevelList::Toplevel& toplevel : m_toplevels->toplevels()) {
        if (!seen.contains(toplevel.appId) && !isOwn(toplevel.appId)) {
            seen.insert(toplevel.appId);
            out << m_resolver->application(toplevel.appId);
        }
    }
    return out;
}

std::optional<QString> WlrFocusSource::applicationPath(const QString& bundleID) const
{
    const DesktopEntryIndex::Entry* entry = m_index->find(bundleID);
    return entry ? std::optional<QString>(entry->path()) : std::nullopt;
}

const AppNames* WlrFocusSource::applicationNames() const
{
    return &m_index->names();
}

QIcon WlrFocusSource::iconForFile(const QString& path) const
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return QIcon::fromTheme(QMimeDatabase().mimeTypeForFile(path).iconName());
    return m_resolver->entryIcon(path);
}

bool WlrFocusSource::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
