#pragma once

#include <QIcon>

// The application's own icon (the orb), drawn in code so the program needs no
// image plugin; the installed SVG shows the same picture to the desktop.
namespace ProgramIcon {

inline constexpr const char* desktopId = "com.chronvel.Chronvel";

QIcon icon();

} // namespace ProgramIcon
