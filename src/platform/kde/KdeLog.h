#pragma once

#include <QLoggingCategory>

// chronvel.kde: what the KDE backend could not do with KWin.
Q_DECLARE_LOGGING_CATEGORY(chronvelKde)
