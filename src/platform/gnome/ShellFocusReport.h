#pragma once

#include <QString>
#include <QtGlobal>

// What Chronvel's GNOME Shell extension says about the focused window, and
// where on the session bus it says it. The extension's files under
// data/gnome-shell/ spell the same names.
struct ShellFocusReport {
    // The extension comes in two forms, as GNOME 45 changed how extensions
    // load; both are installed, each under its own uuid and claiming its own
    // Shell versions, and the running Shell loads the one made for it.
    static constexpr const char* extensionUuid = "chronvel-focus@chronvel.com";
    static constexpr const char* moduleExtensionUuid = "chronvel-focus-module@chronvel.com";
    static constexpr int firstModuleShell = 45;
    static const char* extensionUuidFor(int shellMajor)
    {
        return shellMajor >= firstModuleShell ? moduleExtensionUuid : extensionUuid;
    }
    static constexpr const char* busName = "com.chronvel.ShellFocus";
    static constexpr const char* objectPath = "/com/chronvel/ShellFocus";
    static constexpr const char* interfaceName = "com.chronvel.ShellFocus";

    QString appId;   // Shell.WindowTracker's id: "foot.desktop", "window:12", or empty
    QString wmClass; // the X11 class or the Wayland app_id
    quint32 pid = 0;
    QString title;

    // No window has the focus.
    bool isEmpty() const { return appId.isEmpty() && wmClass.isEmpty() && pid == 0; }
    // Two reports name the same application in the same process: a switch
    // between its windows is no activation.
    bool sameApplication(const ShellFocusReport& other) const
    {
        return pid == other.pid && appId == other.appId && wmClass == other.wmClass;
    }
};
