#include "platform/kde/KdeBackend.h"

#include "platform/UnavailableFocusSource.h"
#include "platform/kde/KdeFocusSource.h"
#include "platform/wayland/WaylandBackend.h"

DesktopBackend createKdeBackend(const QByteArray& socketName, const WindowServicesMaker& windows)
{
    DesktopBackend backend;
    if (QDBusConnection::sessionBus().isConnected())
        backend.focus = std::make_unique<KdeFocusSource>(QDBusConnection::sessionBus(), windows());
    else
        backend.focus = std::make_unique<UnavailableFocusSource>(windows());
    backend.addPresenceSources = waylandIdleSources(socketName);
    return backend;
}
