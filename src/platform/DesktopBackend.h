#pragma once

#include "platform/FocusSource.h"
#include "platform/WindowServices.h"

#include <chrono>
#include <functional>
#include <memory>

class LogindSource;
class PresenceMonitor;

// Makes the services for our floating windows, on the display server they
// live on; null when no server of ours needs any. Called once, for the focus
// source a factory keeps.
using WindowServicesMaker = std::function<std::unique_ptr<WindowServices>()>;

// Everything one desktop provides, as the factory of its backend folder
// (platform/x11, wayland, kde, gnome) builds it.
struct DesktopBackend {
    // What is frontmost and running, what it cannot see, and the requests
    // about our own floating windows. Never null.
    std::unique_ptr<FocusSource> focus;
    // Adds this desktop's own presence sources to the monitor, as its
    // children: its idle time (idleThreshold 0 turns that off), and on X11
    // the X server's screen saver. The X server's idle time asks logind, the
    // monitor's source, about inhibitors. Each source connects to its server
    // synchronously: start-up calls this once the orb is on screen. Empty
    // when the desktop adds none.
    std::function<void(PresenceMonitor& monitor, std::chrono::seconds idleThreshold,
                       LogindSource& logind)>
        addPresenceSources;
};
