/*
 * Builds the focus and idle sources of a GNOME session on their default bus connection and hands
 * ownership to the caller.
 */
#include "platform/gnome/GnomeSession.h"

#include "platform/gnome/GnomeFocusSource.h"
#include "platform/gnome/MutterIdleSource.h"

std::unique_ptr<FocusSource> GnomeSession::createFocusSource()
{
    return std::make_unique<GnomeFocusSource>();
}

std::unique_ptr<PresenceSource> GnomeSession::createIdleSource(std::chrono::milliseconds threshold)
{
    return std::make_unique<MutterIdleSource>(threshold);
}
