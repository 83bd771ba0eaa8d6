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

// Qt's xcb backing store hands each repaint to the X server in shared memory
// and, before it paints the same place again, waits a round trip for the
// server to have read it. Our windows are small and repaint a few hundred
// pixels at a time (the orb's clock, once a second): sent in the request
// itself, the pixels cost less than that wait and its thread hand-offs. Sets
// QT_XCB_NO_MITSHM unless the user has set it; returns whether it did, so
// that main can take it back once the platform plugin has read it, and the
// programs we start see the user's own environment.
bool sendImagesInline();
void forgetImagesInline();
