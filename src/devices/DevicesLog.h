#pragma once

#include <QLoggingCategory>

// "chronvel.devices": the copies for other devices.
Q_DECLARE_LOGGING_CATEGORY(chronvelDevices)
