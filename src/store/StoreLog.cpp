#include "store/StoreLog.h"

// Every category of the program shows information and above by default;
// debug lines are asked for with QT_LOGGING_RULES="chronvel.store.debug=true".
Q_LOGGING_CATEGORY(chronvelStore, "chronvel.store", QtInfoMsg)
