#pragma once

#include <QLoggingCategory>

// chronvel.store: the store's own diagnostics (QT_LOGGING_RULES selects them).
Q_DECLARE_LOGGING_CATEGORY(chronvelStore)
