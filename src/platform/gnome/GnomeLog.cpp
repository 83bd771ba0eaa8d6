#include "platform/gnome/GnomeLog.h"

// Every category of the program shows information and above by default;
// debug lines are asked for with QT_LOGGING_RULES="chronvel.gnome.debug=true".
Q_LOGGING_CATEGORY(chronvelGnome, "chronvel.gnome", QtInfoMsg)
