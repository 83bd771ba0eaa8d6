#pragma once

#include <QLoggingCategory>

// chronvel.app: start-up and stop diagnostics of the program itself.
Q_DECLARE_LOGGING_CATEGORY(chronvelApp)
