#pragma once

#include <QLoggingCategory>

// Warnings about [categories], [limits] and [goals] in Chronvel.conf: a value
// that is not used says so once per reading of the file.
Q_DECLARE_LOGGING_CATEGORY(chronvelCategories)
