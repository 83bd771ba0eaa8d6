#include "app/BackendChoice.h"

#include "app/AppLog.h"
#include "platform/UnavailableFocusSource.h"
#include "platform/gnome/GnomeSession.h"
#include "platform/kde/KdeFocusSource.h"
#include "platform/wayland/WaylandIdleSource.h"
#include "platform/wayland/WlrFocusSource.h"
#include "platform/x11/X11FocusSource.h"
#include "platform/x11/X11WindowServices.h"

#include <QDebug>
#include <QGuiApplication>

namespace {

QByteArray waylandSocket(const QProcessEnvironment& environment)
{
    return environment.value(QStringLiteral("WAYLAND_DISPLAY")).toLocal8Bit();
}

std::unique_ptr<FocusSource> wlrootsOrNothing(const QProcessEnvironment& environment)
{
    // Compositors we cannot name may still offer the protocol; ask first.
    auto focus = std::make_unique<WlrFocusSource>(waylandSocket(environment));
    if (focus->isFollowingFocus())
        return focus;
    return std::make_unique<UnavailableFocusSource>();
}

std::unique_ptr<FocusSource> focusSourceFor(SessionType type,
                                            const QProcessEnvironment& environment)
{
    qCDebug(chronvelApp, "Session: %s", sessionTypeName(type));
    switch (type) {
    case SessionType::X11:
        return std::make_unique<X11FocusSource>(
            environment.value(QStringLiteral("DISPLAY")).toLocal8Bit());
    case SessionType::Wlroots:
    case SessionType::Unknown:
        return wlrootsOrNothing(environment);
    case SessionType::Kde:
        if (QDBusConnection::sessionBus().isConnected())
            return std::make_unique<KdeFocusSource>();
        return std::make_unique<UnavailableFocusSource>();
    case SessionType::Gnome:
        // Chronvel's Shell extension reports the focus; without it the
        // focus source says how to enable it.
        return GnomeSession::createFocusSource();
    }
    return std::make_unique<UnavailableFocusSource>();
}

} // namespace

std::unique_ptr<FocusSource> chooseFocusSource(const QProcessEnvironment& environment)
{
    const SessionType type = sessionTypeFrom(environment);
    std::unique_ptr<FocusSource> focus = focusSourceFor(type, environment);
    // In a Wayland session our windows are XWayland's (see UiPlatform): the
    // requests about them go to that X server, whoever tells the focus.
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (type != SessionType::X11 && !display.isEmpty() &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        focus->setWindowServices(std::make_unique<X11WindowServices>(display.toLocal8Bit()));
    return focus;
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
