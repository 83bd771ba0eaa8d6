#pragma once

#include <QLatin1StringView>

namespace Notifications {

// Name of the "tracking was switched on or off" notice. In this program it is
// carried by AppTracker::trackingChanged(); the name stays for diagnostics and
// for any bridge to a platform notification centre.
inline constexpr QLatin1StringView trackingChanged{"com.chronvel.trackingChanged"};

} // namespace Notifications
