#include "platform/wayland/WaylandLog.h"

// Every category of the program shows information and above by default;
// debug lines are asked for with QT_LOGGING_RULES="chronvel.wayland.debug=true".
Q_LOGGING_CATEGORY(chronvelWayland, "chronvel.wayland", QtInfoMsg)
