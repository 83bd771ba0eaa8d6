#include "platform/x11/X11FocusSource.h"

#include "platform/UnmanagedWindow.h"
#include "platform/x11/X11Log.h"
#include "platform/x11/X11WindowServices.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QSet>

namespace {

// A None shorter than this is the blip between two windows; after a longer
// one the desktop itself was active, and the same process coming back is an
// activation again (the tracker ended its session meanwhile).
constexpr std::chrono::milliseconds noneGrace{1000};

} // namespace

X11FocusSource::X11FocusSource(const QByteArray& displayName, QObject* parent)
    : FocusSource(parent), m_displayName(displayName), m_connection(displayName)
{
    // In the order of Atom.
    const QList<xcb_atom_t> atoms = m_connection.internAtoms(
        {"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"});
    Q_ASSERT(atoms.size() == AtomCount);
    std::copy_n(atoms.begin(), std::min<qsizetype>(atoms.size(), AtomCount), m_atoms);
    m_reader = std::make_unique<X11WindowReader>(m_connection);
    m_clients = std::make_unique<X11ClientList>(m_connection, *m_reader, m_atoms[ClientList]);
    m_resolver = std::make_unique<X11ApplicationResolver>(m_index, *m_reader);
    m_clients->onWindowGone = [this](xcb_window_t window) { m_resolver->forgetWindow(window); };
    m_compositing = std::make_unique<X11CompositingWatcher>(m_connection);
    m_windows = std::make_unique<X11WindowServices>(m_connection);
    connect(m_compositing.get(), &X11CompositingWatcher::compositingChanged, this,
            &FocusSource::compositingChanged);
    connect(&m_index, &DesktopEntryIndex::changed, this, [this] { m_resolver->clearEntryIcons(); });
    if (!m_connection.isConnected()) {
        warnOnce(m_warnedNoDisplay, "no X display to follow; the frontmost application is unknown");
        return;
    }

    // Root property changes carry everything we follow; the window manager
    // coming or going is among them.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection.xcb(), m_connection.root(), XCB_CW_EVENT_MASK, &mask);
    m_connection.setEventHandler([this](const xcb_generic_event_t& e) { handleEvent(e); });
    m_serverClock.start(m_connection, std::chrono::steady_clock::now());
    connect(&m_connection, &X11Connection::eventsProcessed, this, &X11FocusSource::processChanges);
    connect(&m_connection, &X11Connection::connectionLost, this, [this] {
        m_wmReady = false;
        warnOnce(m_warnedLost, "the connection to the X server broke; the frontmost application "
                               "is no longer followed");
    });
    processChanges();
}

X11FocusSource::~X11FocusSource() = default;

void X11FocusSource::handleEvent(const xcb_generic_event_t& event)
{
    if (m_compositing->handleEvent(event) || m_serverClock.handleEvent(event))
        return;
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window != m_connection.root())
            return;
        if (notify.atom == m_atoms[ActiveWindow]) {
            // The window manager sets None and then the new window, and the
            // second change often lands while the first is being read: the
            // value read then is already the new one, and reading it again
            // would cost a round trip on every switch.
            if (m_activeRead && X11Connection::madeBefore(event, *m_activeRead))
                return;
            m_activeChanged = true;
            m_lastActiveChange = notify.time;
        } else if (notify.atom == m_atoms[ClientList]) {
            m_clientListChanged = true;
        } else if (notify.atom == m_atoms[SupportingWmCheck] || notify.atom == m_atoms[Supported]) {
            m_wmChanged = true;
        }
        return;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == m_wmCheckWindow)
            m_wmChanged = true;
        return;
    }
}

void X11FocusSource::processChanges()
{
    if (!m_connection.isConnected())
        return;
    if (m_wmChanged)
        checkWindowManager();
    if (!m_wmReady)
        return;
    if (m_clientListChanged) {
        // Read now rather than on demand, so that what we know of windows
        // that are gone is dropped before their ids can come back.
        m_clientListChanged = false;
        m_clients->markChanged();
        m_clients->windows();
    }
    if (m_activeChanged)
        updateActiveWindow();
}

void X11FocusSource::checkWindowManager()
{
    m_wmChanged = false;
    const xcb_window_t root = m_connection.root();
    bool ready = false;
    // The check window names itself: a stale property of a window manager
    // that died names a window that is gone.
    const std::optional<xcb_window_t> check =
        m_connection.windowProperty(root, m_atoms[SupportingWmCheck]);
    if (check && m_connection.windowProperty(*check, m_atoms[SupportingWmCheck]) == check) {
        const QList<uint32_t> supported =
            m_connection.cardinalsProperty(root, m_atoms[Supported], XCB_ATOM_ATOM, 1 << 12);
        ready = supported.contains(m_atoms[ActiveWindow]);
        if (*check != m_wmCheckWindow) {
            // Its destruction tells that the window manager has gone.
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_connection.xcb(), *check, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(m_connection.xcb());
            m_wmCheckWindow = *check;
        }
    }
    if (ready == m_wmReady) {
        if (!ready)
            warnOnce(m_warnedNoWm, "no window manager keeps _NET_ACTIVE_WINDOW on this display; "
                                   "waiting for one");
        return;
    }
    m_wmReady = ready;
    // A window manager replaced or restarted is no switch: the process in
    // front before it went is still the last one announced, so finding it
    // active again announces nothing, and a None the leaving one set is no
    // empty desktop. What the new one makes active is read now, and a
    // different process found there was activated now, not at the last
    // change of the property (that is the open session's own start).
    m_noneSince.reset();
    if (ready) {
        m_activeChanged = true;
        m_lastActiveChange = XCB_CURRENT_TIME;
        m_clientListChanged = true;
    } else {
        warnOnce(m_warnedNoWm, "the window manager has gone; waiting for one");
    }
}

void X11FocusSource::updateActiveWindow()
{
    m_activeChanged = false;
    m_activeWindow = m_connection.windowProperty(m_connection.root(), m_atoms[ActiveWindow])
                         .value_or(XCB_WINDOW_NONE);
    m_activeRead = m_connection.lastRead();
    // The change happened at the event's time, not when we got to it.
    const auto changedAt = m_serverClock.map(m_lastActiveChange, std::chrono::steady_clock::now());
    // None comes between two windows and when the desktop is clicked: the
    // frontmost application has not changed; the tracker decides by how long
    // it lasts.
    if (m_activeWindow == XCB_WINDOW_NONE) {
        if (!m_noneSince && m_frontProcess != 0) {
            m_noneSince = changedAt;
            emit nothingActive(changedAt);
        }
        return;
    }
    const X11WindowInfo info = m_clients->info(m_activeWindow);
    if (!info.exists)
        return;
    const bool longNone = m_noneSince && changedAt - *m_noneSince >= noneGrace;
    m_noneSince.reset();
    m_frontWindow = m_activeWindow;
    if (info.processKey == m_frontProcess && !longNone)
        return;
    m_frontProcess = info.processKey;
    RunningApplication application = m_resolver->application(info);
    application.activatedAt = changedAt;
    emit applicationActivated(application);
}

bool X11FocusSource::isAnythingActive() const
{
    return !m_noneSince;
}

bool X11FocusSource::isFollowingFocus() const
{
    return m_connection.isConnected() && m_wmReady;
}

xcb_window_t X11FocusSource::frontmostWindow() const
{
    if (!isFollowingFocus() || m_frontWindow == XCB_WINDOW_NONE)
        return XCB_WINDOW_NONE;
    if (m_activeWindow != XCB_WINDOW_NONE)
        return m_frontWindow;
    // While nothing is active the last application stays in front as long
    // as it has a window.
    const QList<xcb_window_t> windows = m_clients->windows();
    if (windows.contains(m_frontWindow))
        return m_frontWindow;
    for (const X11WindowInfo& info : m_clients->infos(windows)) {
        if (info.processKey == m_frontProcess)
            return info.window;
    }
    return XCB_WINDOW_NONE;
}

std::optional<RunningApplication> X11FocusSource::frontmostApplication() const
{
    const xcb_window_t window = frontmostWindow();
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    return m_resolver->application(m_clients->info(window));
}

QList<RunningApplication> X11FocusSource::runningApplications() const
{
    QList<RunningApplication> applications;
    if (!m_connection.isConnected())
        return applications;
    QSet<quint64> seen;
    for (const X11WindowInfo& info : m_clients->infos(m_clients->windows())) {
        if (!info.exists || seen.contains(info.processKey))
            continue;
        seen.insert(info.processKey);
        applications.append(m_resolver->application(info));
    }
    return applications;
}

std::optional<QString> X11FocusSource::applicationPath(const QString& bundleID) const
{
    const DesktopEntryIndex::Entry* entry = m_index.find(bundleID);
    return entry ? std::optional<QString>(entry->path()) : std::nullopt;
}

QIcon X11FocusSource::iconForFile(const QString& path) const
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return QIcon::fromTheme(QMimeDatabase().mimeTypeForFile(path).iconName());
    const QIcon icon = m_resolver->entryIcon(path);
    if (!icon.isNull() || !m_connection.isConnected())
        return icon;
    // No themed icon: a running window of that application may carry one.
    for (const X11WindowInfo& info : m_clients->infos(m_clients->windows())) {
        const DesktopEntryIndex::Entry* entry =
            m_index.match(info.wmClass, info.wmInstance, info.executable);
        if (entry && entry->path() == path) {
            const QIcon own = m_resolver->windowIcon(info.window);
            if (!own.isNull())
                return own;
        }
    }
    return {};
}

bool X11FocusSource::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool X11FocusSource::isCompositing() const
{
    return m_compositing && m_connection.isConnected() && m_compositing->isCompositing();
}

void X11FocusSource::warnOnce(bool& warned, const char* message)
{
    if (warned)
        return;
    warned = true;
    qCWarning(chronvelX11, "%s", message);
}

void X11FocusSource::keepFromFocus(QWindow* window)
{
    UnmanagedWindow::apply(window);
    if (!m_stacking)
        m_stacking = std::make_unique<X11StackingKeeper>(m_displayName);
    m_stacking->keepOnTop(window);
    m_windows->keepFromFocus(window);
}

void X11FocusSource::showOnAllDesktops(QWindow* window)
{
    m_windows->showOnAllDesktops(window);
}

void X11FocusSource::setInputRegion(QWindow* window, const QRegion& region)
{
    m_windows->setInputRegion(window, region);
}

void X11FocusSource::refuseCompositorShadow(QWindow* window)
{
    m_windows->refuseCompositorShadow(window);
}
