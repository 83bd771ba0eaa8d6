#pragma once

#include <QByteArray>

// sway's IPC socket ($SWAYSOCK): runs one command as swaymsg would. Our
// native Wayland windows cannot ask for what an X window's hints give (no
// focus on map, every workspace, floating); sway takes it as commands.
class SwayCommand final {
public:
    // Runs command on the sway behind socketPath; whether sway accepted it
    // all. Waits for the answer, which a local sway gives at once.
    static bool run(const QByteArray& socketPath, const QByteArray& command);
};
