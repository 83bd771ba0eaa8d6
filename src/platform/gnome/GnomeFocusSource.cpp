#include "platform/gnome/GnomeFocusSource.h"

#include "platform/gnome/GnomeLog.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QMimeDatabase>

using std::chrono::steady_clock;

namespace {

// A gap without focus shorter than this is the step between two windows;
// after a longer one the tracker has ended its session, and the same
// application coming back is an activation again.
constexpr std::chrono::milliseconds emptyGrace{1000};

} // namespace

GnomeFocusSource::GnomeFocusSource(QDBusConnection bus, std::unique_ptr<WindowServices> windows,
                                   QObject* parent)
    : FocusSource(std::move(windows), parent), m_bus(bus), m_resolver(m_index), m_status(bus)
{
    connect(&m_index, &DesktopEntryIndex::changed, this, [this] { m_resolver.clearEntryIcons(); });
    connect(&m_status, &ShellExtensionStatus::runningChanged, this,
            &GnomeFocusSource::extensionRunningChanged);
    connect(&m_status, &ShellExtensionStatus::changed, this, &GnomeFocusSource::statusChanged);
    m_lastLimitation = m_status.limitation();
    // Subscribed by name: the bus follows the name to whichever Shell owns it.
    m_bus.connect(QString::fromLatin1(ShellFocusReport::busName),
                  QString::fromLatin1(ShellFocusReport::objectPath),
                  QString::fromLatin1(ShellFocusReport::interfaceName),
                  QStringLiteral("FocusChanged"), this,
                  SLOT(focusChanged(QString, QString, uint, QString)));
    if (m_status.isRunning())
        askCurrentFocus();
}

GnomeFocusSource::~GnomeFocusSource() = default;

void GnomeFocusSource::extensionRunningChanged(bool running)
{
    if (running) {
        askCurrentFocus();
    } else {
        // Without the extension the focus is unknown; saying "nothing" is
        // better than keeping the last application in front for ever.
        reportNothingActive(steady_clock::now());
    }
}

void GnomeFocusSource::statusChanged()
{
    // The Shell's account often repeats what the bus name already told.
    const QString limitation = m_status.limitation();
    if (limitation == m_lastLimitation)
        return;
    m_lastLimitation = limitation;
    emit limitationChanged();
}

void GnomeFocusSource::askCurrentFocus()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(ShellFocusReport::busName),
        QString::fromLatin1(ShellFocusReport::objectPath),
        QString::fromLatin1(ShellFocusReport::interfaceName), QStringLiteral("GetFocus"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QString, QString, uint, QString> reply = *finished;
                if (reply.isError()) {
                    qCDebug(chronvelGnome, "GNOME Shell extension did not answer: %s",
                            qPrintable(reply.error().message()));
                    return;
                }
                apply({reply.argumentAt<0>(), reply.argumentAt<1>(), reply.argumentAt<2>(),
                       reply.argumentAt<3>()});
            });
}

void GnomeFocusSource::focusChanged(const QString& appId, const QString& wmClass, uint pid,
                                    const QString& title)
{
    apply({appId, wmClass, pid, title});
}

void GnomeFocusSource::apply(const ShellFocusReport& report)
{
    // Our own window is never a switch: the user still works in the
    // application that was in front.
    if (report.pid != 0 && report.pid == QCoreApplication::applicationPid())
        return;
    const steady_clock::time_point now = steady_clock::now();
    if (report.isEmpty()) {
        reportNothingActive(now);
        return;
    }
    const bool longGap = m_emptySince && now - *m_emptySince >= emptyGrace;
    m_emptySince.reset();
    RunningApplication application = m_resolver.application(report);
    if (m_front && isSameApplication(report, application) && !longGap) {
        // Another window of it, perhaps of another process (a second
        // terminal): the session goes on, and the front names its process.
        m_front = report;
        m_frontApplication = application;
        return;
    }
    m_front = report;
    application.activatedAt = now;
    m_frontApplication = application;
    emit applicationActivated(application);
}

bool GnomeFocusSource::isSameApplication(const ShellFocusReport& report,
                                         const RunningApplication& application) const
{
    // One application is one identity, whatever process shows the window;
    // only windows known by nothing else are told apart by their process.
    const QString id = identity(report, application);
    const QString frontId =
        m_frontApplication ? identity(*m_front, *m_frontApplication) : QString();
    if (id.isEmpty() || frontId.isEmpty())
        return m_front->sameApplication(report);
    return id == frontId;
}

QString GnomeFocusSource::identity(const ShellFocusReport& report,
                                   const RunningApplication& application)
{
    // The Shell's own application id where it found one (also for an entry
    // our index cannot see); "window:N" names a window, not an application.
    if (report.appId.endsWith(QLatin1String(".desktop")))
        return report.appId;
    return application.bundleID.value_or(QString());
}

void GnomeFocusSource::reportNothingActive(steady_clock::time_point since)
{
    // Told at once; the tracker decides by how long it lasts.
    if (!m_front || m_emptySince)
        return;
    m_emptySince = since;
    emit nothingActive(since);
}

std::optional<RunningApplication> GnomeFocusSource::frontmostApplication() const
{
    if (m_emptySince)
        return std::nullopt;
    return m_frontApplication;
}

QList<RunningApplication> GnomeFocusSource::runningApplications() const
{
    const std::optional<RunningApplication> front = frontmostApplication();
    if (!front)
        return {};
    return {*front};
}

std::optional<QString> GnomeFocusSource::applicationPath(const QString& bundleID) const
{
    const DesktopEntryIndex::Entry* entry = m_index.find(bundleID);
    return entry ? std::optional<QString>(entry->path()) : std::nullopt;
}

QIcon GnomeFocusSource::iconForFile(const QString& path) const
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return QIcon::fromTheme(QMimeDatabase().mimeTypeForFile(path).iconName());
    return m_resolver.entryIcon(path);
}

bool GnomeFocusSource::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
