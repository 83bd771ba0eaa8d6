#include "app/WorkspaceChoice.h"

#include "app/AppLog.h"
#include "platform/UnavailableWorkspace.h"
#include "platform/gnome/GnomeSession.h"
#include "platform/kde/KdeWorkspace.h"
#include "platform/wayland/WaylandIdleSource.h"
#include "platform/wayland/WlrWorkspace.h"
#include "platform/x11/X11WindowServices.h"
#include "platform/x11/X11Workspace.h"

#include <QDebug>
#include <QGuiApplication>

namespace {

QByteArray waylandSocket(const QProcessEnvironment& environment)
{
    return environment.value(QStringLiteral("WAYLAND_DISPLAY")).toLocal8Bit();
}

std::unique_ptr<Workspace> wlrootsOrNothing(const QProcessEnvironment& environment)
{
    // Compositors we cannot name may still offer the protocol; ask first.
    auto workspace = std::make_unique<WlrWorkspace>(waylandSocket(environment));
    if (workspace->isFollowingFocus())
        return workspace;
    return std::make_unique<UnavailableWorkspace>();
}

std::unique_ptr<Workspace> focusWorkspace(SessionType type, const QProcessEnvironment& environment)
{
    qCDebug(chronvelApp, "Session: %s", sessionTypeName(type));
    switch (type) {
    case SessionType::X11:
        return std::make_unique<X11Workspace>(
            environment.value(QStringLiteral("DISPLAY")).toLocal8Bit());
    case SessionType::Wlroots:
    case SessionType::Unknown:
        return wlrootsOrNothing(environment);
    case SessionType::Kde:
        if (QDBusConnection::sessionBus().isConnected())
            return std::make_unique<KdeWorkspace>();
        return std::make_unique<UnavailableWorkspace>();
    case SessionType::Gnome:
        // Chronvel's Shell extension reports the focus; without it the
        // workspace says how to enable it.
        return GnomeSession::createWorkspace();
    }
    return std::make_unique<UnavailableWorkspace>();
}

} // namespace

std::unique_ptr<Workspace> chooseWorkspace(const QProcessEnvironment& environment)
{
    const SessionType type = sessionTypeFrom(environment);
    std::unique_ptr<Workspace> workspace = focusWorkspace(type, environment);
    // In a Wayland session our windows are XWayland's (see UiPlatform): the
    // requests about them go to that X server, whoever tells the focus.
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (type != SessionType::X11 && !display.isEmpty() &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        workspace->setWindowServices(std::make_unique<X11WindowServices>(display.toLocal8Bit()));
    return workspace;
}

std::unique_ptr<PresenceSource> chooseIdleSource(int thresholdSeconds,
                                                 const QProcessEnvironment& environment)
{
    if (!isWaylandSession(environment) || thresholdSeconds <= 0)
        return nullptr;
    // GNOME offers neither protocol; its idle time comes from Mutter.
    if (sessionTypeFrom(environment) == SessionType::Gnome)
        return GnomeSession::createIdleSource(std::chrono::seconds(thresholdSeconds));
    return std::make_unique<WaylandIdleSource>(thresholdSeconds, waylandSocket(environment));
}
