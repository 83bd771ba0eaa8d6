#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <optional>

// Our windows stay on XWayland on a Wayland session: there the orb can keep
// its place above other windows and the tray works as on X11, which a native
// Wayland client cannot ask for. The platform plugin must be chosen before
// QApplication exists.

// "xcb" when a Wayland session has an X display and the user did not choose
// a platform plugin (QT_QPA_PLATFORM) himself; nothing otherwise.
std::optional<QByteArray> uiPlatformFor(const QProcessEnvironment& environment);

// Sets QT_QPA_PLATFORM from uiPlatformFor(the process environment). Call first
// thing in main.
void chooseUiPlatform();
