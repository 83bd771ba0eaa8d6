/*
 * Turns the Shell extension's focus reports into application activations and "nothing active"
 * signals. Reports arrive as FocusChanged signals or as the answer to GetFocus, and both pass
 * through apply(), which compares them with m_front. An empty report starts a short grace timer
 * instead of clearing the front at once; a real report stops it, while a timeout or a vanished
 * extension ends in reportNothingActive(). The lookups answer from m_frontApplication, which is
 * set at an activation and cleared together with m_front.
 */
#include "platform/gnome/GnomeShellWorkspace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QMimeDatabase>

using std::chrono::steady_clock;

GnomeShellWorkspace::GnomeShellWorkspace(QDBusConnection bus, QObject* parent)
    : Workspace(parent), m_bus(bus), m_resolver(m_index), m_status(bus)
{
    m_emptyGrace.setSingleShot(true);
    // Focus lost at 0 ms and regained by the same application at 100 ms emits nothing; a gap that
    // outlasts 150 ms is reported.
    m_emptyGrace.setInterval(150);
    connect(&m_emptyGrace, &QTimer::timeout, this, &GnomeShellWorkspace::reportNothingActive);
    connect(&m_index, &DesktopEntryIndex::changed, this, [this] { m_resolver.clearEntryIcons(); });
    connect(&m_status, &ShellExtensionStatus::runningChanged, this,
            &GnomeShellWorkspace::extensionRunningChanged);
    connect(&m_status, &ShellExtensionStatus::changed, this, &GnomeShellWorkspace::statusChanged);
    m_lastLimitation = m_status.limitation();
    // Subscribed by name: the bus follows the name to whichever Shell owns it.
    m_bus.connect(QString::fromLatin1(ShellFocusReport::busName),
                  QString::fromLatin1(ShellFocusReport::objectPath),
                  QString::fromLatin1(ShellFocusReport::interfaceName),
                  QStringLiteral("FocusChanged"), this,
                  SLOT(focusChanged(QString, QString, uint, QString)));
    // An extension that already runs at construction causes no runningChanged, so its focus is
    // asked for here. The subscription comes first so that a change in between is not missed.
    if (m_status.isRunning())
        askCurrentFocus();
}

GnomeShellWorkspace::~GnomeShellWorkspace() = default;

void GnomeShellWorkspace::extensionRunningChanged(bool running)
{
    if (running) {
        askCurrentFocus();
    } else {
        // Without the extension the focus is unknown; saying "nothing" is
        // better than keeping the last application in front for ever.
        m_emptyGrace.stop();
        m_emptySince = steady_clock::now();
        reportNothingActive();
    }
}

void GnomeShellWorkspace::statusChanged()
{
    // The Shell's account often repeats what the bus name already told.
    const QString limitation = m_status.limitation();
    if (limitation == m_lastLimitation)
        return;
    m_lastLimitation = limitation;
    emit limitationChanged();
}

void GnomeShellWorkspace::askCurrentFocus()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(ShellFocusReport::busName),
        QString::fromLatin1(ShellFocusReport::objectPath),
        QString::fromLatin1(ShellFocusReport::interfaceName), QStringLiteral("GetFocus"));
    // The call does not block: the reply is handled later from the event loop. As a child of this
    // object, the watcher goes with it if no answer has come by then.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QString, QString, uint, QString> reply = *finished;
                if (reply.isError()) {
                    qDebug("GNOME Shell extension did not answer: %s",
                           qPrintable(reply.error().message()));
                    return;
                }
                apply({reply.argumentAt<0>(), reply.argumentAt<1>(), reply.argumentAt<2>(),
                       reply.argumentAt<3>()});
            });
}

void GnomeShellWorkspace::focusChanged(const QString& appId, const QString& wmClass, uint pid,
                                       const QString& title)
{
    apply({appId, wmClass, pid, title});
}

void GnomeShellWorkspace::apply(const ShellFocusReport& report)
{
    const steady_clock::time_point now = steady_clock::now();
    if (report.isEmpty()) {
        // Repeated empty reports do not restart the timer, so m_emptySince stays at the first one.
        if (m_front && !m_emptyGrace.isActive()) {
            m_emptySince = now;
            m_emptyGrace.start();
        }
        return;
    }
    m_emptyGrace.stop();
    if (m_front && m_front->sameApplication(report)) {
        // Stores the newer report, title included, but leaves m_frontApplication and its
        // activatedAt as they were.
        m_front = report;
        return;
    }
    m_front = report;
    RunningApplication application = m_resolver.application(report);
    application.activatedAt = now;
    m_frontApplication = application;
    emit applicationActivated(application);
}

// Stays silent when no application was in front. The signal carries the start of the gap, not the
// timeout: empty at 1000 ms and timed out near 1150 ms is reported as 1000 ms.
void GnomeShellWorkspace::reportNothingActive()
{
    if (!m_front)
        return;
    m_front.reset();
    m_frontApplication.reset();
    emit nothingActive(m_emptySince);
}

std::optional<RunningApplication> GnomeShellWorkspace::frontmostApplication() const
{
    return m_frontApplication;
}

QList<RunningApplication> GnomeShellWorkspace::runningApplications() const
{
    if (!m_frontApplication)
        return {};
    return {*m_frontApplication};
}

std::optional<QString> GnomeShellWorkspace::applicationPath(const QString& bundleID) const
{
    const DesktopEntryIndex::Entry* entry = m_index.find(bundleID);
    return entry ? std::optional<QString>(entry->path) : std::nullopt;
}

QIcon GnomeShellWorkspace::iconForFile(const QString& path) const
{
    // Desktop entries go through the resolver; other files get the theme icon of their MIME type.
    if (!path.endsWith(QLatin1String(".desktop")))
        return QIcon::fromTheme(QMimeDatabase().mimeTypeForFile(path).iconName());
    return m_resolver.entryIcon(path);
}

bool GnomeShellWorkspace::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
