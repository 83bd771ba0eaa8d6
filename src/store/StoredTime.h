#pragma once

#include <QString>
#include <chrono>
#include <optional>

using TimePoint = std::chrono::system_clock::time_point;

// The one text form of an instant in the database: UTC,
// "yyyy-MM-dd HH:mm:ss.SSS", whole milliseconds (a fraction of a millisecond
// is dropped, rounding towards the past). Fixed width, so text order is time
// order.
namespace StoredTime {

QString format(TimePoint instant);

// Writes the same 23 characters plus a terminating NUL into out, without
// allocating; for use where Qt may no longer be usable.
void formatTo(TimePoint instant, char (&out)[24]);

// Reads the stored form back; anything else gives nothing.
std::optional<TimePoint> parse(QStringView text);

// The first instant of the local calendar day that holds `now`, in the time
// zone in force at the call (TZ is re-read every time).
TimePoint startOfDay(TimePoint now);

} // namespace StoredTime
