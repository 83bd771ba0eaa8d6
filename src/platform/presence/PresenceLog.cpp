#include "platform/presence/PresenceLog.h"

// Quiet unless asked for: an unavailable source is normal on many desktops.
Q_LOGGING_CATEGORY(lcPresence, "chronvel.presence", QtWarningMsg)
