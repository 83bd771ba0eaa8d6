#pragma once

#include <QLoggingCategory>

// chronvel.gnome: what the GNOME backend could not learn from the Shell. Its debug
// lines show with QT_LOGGING_RULES="chronvel.gnome.debug=true".
Q_DECLARE_LOGGING_CATEGORY(chronvelGnome)
