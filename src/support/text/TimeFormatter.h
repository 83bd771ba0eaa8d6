#pragma once

#include <QString>

// The two textual forms of a duration given in seconds.
namespace TimeFormatter {

// "2h 3m", "5m", "42s": hours and minutes, minutes only, or seconds only.
QString compact(double seconds);

// "05:09" below an hour, "2:03:04" from an hour on.
QString clock(double seconds);

} // namespace TimeFormatter
