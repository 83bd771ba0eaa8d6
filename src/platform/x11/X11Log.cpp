#include "platform/x11/X11Log.h"

// Every category of the program shows information and above by default;
// debug lines are asked for with QT_LOGGING_RULES="chronvel.x11.debug=true".
Q_LOGGING_CATEGORY(chronvelX11, "chronvel.x11", QtInfoMsg)
