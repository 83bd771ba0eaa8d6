/*
 * Defines the log category, with debug messages off by default.
 */
#include "devices/DevicesLog.h"

Q_LOGGING_CATEGORY(chronvelDevices, "chronvel.devices", QtInfoMsg)
