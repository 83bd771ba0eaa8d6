/*
 * Chooses the focus source by trying the real one first, and defers the idle source to a function
 * that the presence monitor's side calls later with the threshold.
 */
#include "platform/wayland/WaylandBackend.h"

#include "platform/PresenceMonitor.h"
#include "platform/UnavailableFocusSource.h"
#include "platform/wayland/WaylandIdleSource.h"
#include "platform/wayland/WlrFocusSource.h"

DesktopBackend createWaylandBackend(const QByteArray& socketName,
                                    const WindowServicesMaker& windows)
{
    DesktopBackend backend;
    auto focus = std::make_unique<WlrFocusSource>(socketName, windows());
    // The answer is needed right after construction. A source that cannot follow is destroyed on
    // return, and windows() is called anew because the first services went into it.
    if (focus->isFollowingFocus())
        backend.focus = std::move(focus);
    else
        backend.focus = std::make_unique<UnavailableFocusSource>(windows());
    backend.addPresenceSources = waylandIdleSources(socketName);
    return backend;
}

std::function<void(PresenceMonitor&, std::chrono::seconds, LogindSource&)>
waylandIdleSources(const QByteArray& socketName)
{
    // The name is captured by value, since the function outlives this call.
    return [socketName](PresenceMonitor& monitor, std::chrono::seconds idleThreshold,
                        LogindSource&) {
        if (idleThreshold.count() <= 0)
            return;
        monitor.addSource(new WaylandIdleSource(int(idleThreshold.count()), socketName, &monitor));
    };
}
