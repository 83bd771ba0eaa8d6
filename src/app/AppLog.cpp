#include "app/AppLog.h"

// Every category of the program shows information and above by default;
// debug lines are asked for with QT_LOGGING_RULES="chronvel.app.debug=true".
Q_LOGGING_CATEGORY(chronvelApp, "chronvel.app", QtInfoMsg)
