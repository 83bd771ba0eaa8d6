#pragma once

#include <QLoggingCategory>

// Debug output of the presence sources: which are unavailable on this desktop
// and why. Enable with QT_LOGGING_RULES="chronvel.presence.debug=true".
Q_DECLARE_LOGGING_CATEGORY(chronvelPresence)
