#include "platform/kde/KdeLog.h"

// Every category of the program shows information and above by default;
// debug lines are asked for with QT_LOGGING_RULES="chronvel.kde.debug=true".
Q_LOGGING_CATEGORY(chronvelKde, "chronvel.kde", QtInfoMsg)
