/*
 * Defines the category for settings warnings, with debug messages off by default.
 */
#include "categories/CategoryLog.h"

Q_LOGGING_CATEGORY(chronvelCategories, "chronvel.categories", QtInfoMsg)
