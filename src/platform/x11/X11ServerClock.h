#pragma once

#include <chrono>
#include <optional>
#include <xcb/xproto.h>

// Turns X server timestamps (milliseconds since the server started, 32 bits,
// wrapping every 49.7 days) into steady-clock instants. The offset is taken
// once, from the first event, and only lowered when a later event would land
// in the future (the first one was read late). Events handled late, after a
// stall, thus keep the moment they happened.
class X11ServerClock final {
public:
    using SteadyPoint = std::chrono::steady_clock::time_point;

    // `now` is when the event carrying `serverTime` is being handled.
    SteadyPoint map(xcb_timestamp_t serverTime, SteadyPoint now);

private:
    std::optional<xcb_timestamp_t> m_baseServer;
    SteadyPoint m_baseSteady;
};
