#include "platform/presence/PresenceLog.h"

// Every category of the program shows information and above by default;
// debug lines are asked for with QT_LOGGING_RULES="chronvel.presence.debug=true".
Q_LOGGING_CATEGORY(chronvelPresence, "chronvel.presence", QtInfoMsg)
