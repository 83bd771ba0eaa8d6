/*
 * Turns seconds into text; both forms take their parts from split(), so they agree on truncation
 * and odd input.
 */
#include "support/text/TimeFormatter.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct Parts {
    std::int64_t hours;
    std::int64_t minutes;
    std::int64_t seconds;
};

// Negative and NaN count as zero; values too large for whole seconds saturate
// instead of overflowing.
Parts split(double value)
{
    std::int64_t total = 0;
    // NaN fails this test too and stays 0. The limit lies just below the 64-bit maximum, about
    // 9.22e18, so the cast cannot overflow.
    if (value > 0) {
        constexpr double limit = 9.2e18;
        total =
            value >= limit ? static_cast<std::int64_t>(limit) : static_cast<std::int64_t>(value);
    }
    // 7384 gives 2 h, 123 % 60 = 3 min and 4 s.
    return {total / 3600, (total / 60) % 60, total % 60};
}

} // namespace

QString TimeFormatter::compact(double value)
{
    const Parts p = split(value);
    // Seconds are dropped from a minute on: 119 gives "1m".
    if (p.hours > 0)
        return QStringLiteral("%1h %2m").arg(p.hours).arg(p.minutes);
    if (p.minutes > 0)
        return QStringLiteral("%1m").arg(p.minutes);
    return QStringLiteral("%1s").arg(p.seconds);
}

QString TimeFormatter::clock(double value)
{
    const Parts p = split(value);
    if (p.hours > 0)
        return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(p.hours),
                                 static_cast<long long>(p.minutes),
                                 static_cast<long long>(p.seconds));
    return QString::asprintf("%02lld:%02lld", static_cast<long long>(p.minutes),
                             static_cast<long long>(p.seconds));
}
