#pragma once

#include <QLoggingCategory>

// chronvel.x11: what the X11 backend could not do.
Q_DECLARE_LOGGING_CATEGORY(chronvelX11)
