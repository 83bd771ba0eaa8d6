/*
 * Makes the X11 workspace the one this platform's factory returns.
 */
#include "platform/PlatformWorkspace.h"

#include "platform/x11/X11Workspace.h"

std::unique_ptr<Workspace> createPlatformWorkspace()
{
    return std::make_unique<X11Workspace>();
}
