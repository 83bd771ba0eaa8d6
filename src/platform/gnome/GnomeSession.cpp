#include "platform/gnome/GnomeSession.h"

#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/MutterIdleSource.h"

std::unique_ptr<Workspace> GnomeSession::createWorkspace()
{
    return std::make_unique<GnomeShellWorkspace>();
}

std::unique_ptr<PresenceSource> GnomeSession::createIdleSource(std::chrono::milliseconds threshold)
{
    return std::make_unique<MutterIdleSource>(threshold);
}
