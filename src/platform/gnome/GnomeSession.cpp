#include "platform/gnome/GnomeSession.h"

#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/MutterIdleSource.h"

namespace {

bool isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

bool GnomeSession::isGnomeShellWayland()
{
    if (!isWaylandSession())
        return false;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

std::unique_ptr<Workspace> GnomeSession::createWorkspace()
{
    return std::make_unique<GnomeShellWorkspace>();
}

std::unique_ptr<PresenceSource> GnomeSession::createIdleSource(std::chrono::milliseconds threshold)
{
    return std::make_unique<MutterIdleSource>(threshold);
}
