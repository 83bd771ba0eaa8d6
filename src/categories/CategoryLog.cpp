#include "categories/CategoryLog.h"

Q_LOGGING_CATEGORY(lcCategories, "chronvel.categories", QtWarningMsg)
