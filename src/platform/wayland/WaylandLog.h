#pragma once

#include <QLoggingCategory>

// chronvel.wayland: what the Wayland backend could not do. Its debug lines (which protocols
// the compositor lacks) show with QT_LOGGING_RULES="chronvel.wayland.debug=true".
Q_DECLARE_LOGGING_CATEGORY(chronvelWayland)
