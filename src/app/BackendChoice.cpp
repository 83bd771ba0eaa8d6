#include "app/BackendChoice.h"

#include "app/AppLog.h"
#include "platform/SessionType.h"
#include "platform/gnome/GnomeBackend.h"
#include "platform/kde/KdeBackend.h"
#include "platform/wayland/WaylandBackend.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11WindowServices.h"

#include <QDebug>
#include <QGuiApplication>

namespace {

// In a Wayland session our windows are XWayland's (see UiPlatform): the
// requests about them go to that X server, whoever tells the focus.
WindowServicesMaker xwaylandWindows(const QProcessEnvironment& environment)
{
    const QByteArray display = environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    if (display.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return [] { return std::unique_ptr<WindowServices>(); };
    return [display]() -> std::unique_ptr<WindowServices> {
        return std::make_unique<X11WindowServices>(display);
    };
}

} // namespace

DesktopBackend chooseBackend(const QProcessEnvironment& environment)
{
    const SessionType type = sessionTypeFrom(environment);
    qCDebug(chronvelApp, "Session: %s", sessionTypeName(type));
    const QByteArray waylandSocket =
        environment.value(QStringLiteral("WAYLAND_DISPLAY")).toLocal8Bit();
    switch (type) {
    case SessionType::X11:
        return createX11Backend(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit());
    case SessionType::Kde:
        return createKdeBackend(waylandSocket, xwaylandWindows(environment));
    case SessionType::Gnome:
        return createGnomeBackend(xwaylandWindows(environment));
    case SessionType::Wlroots:
    case SessionType::Unknown:
        break;
    }
    // Compositors we cannot name may still offer the protocol; it is asked
    // first.
    return createWaylandBackend(waylandSocket, xwaylandWindows(environment));
}
