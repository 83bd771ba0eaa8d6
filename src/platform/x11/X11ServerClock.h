#pragma once

#include <chrono>
#include <optional>
#include <xcb/xproto.h>

class X11Connection;

// Turns X server timestamps (milliseconds since the server started, 32 bits,
// wrapping every 49.7 days) into steady-clock instants. The offset comes from
// a round trip of our own at start: the server stamps a change to a property
// of a window of ours, and that stamp belongs to the moment the request was
// sent, however late its event is read. Until that answer is in, the first
// event handled gives the offset. An event that would land in the future
// (the offset was taken late) lowers it. Events handled late, after a stall
// or a stop, thus keep the moment they happened.
class X11ServerClock final {
public:
    using SteadyPoint = std::chrono::steady_clock::time_point;

    ~X11ServerClock();

    // Sends the round trip; `sentAt` is the steady time of sending.
    void start(X11Connection& connection, SteadyPoint sentAt);
    // True for the answer to start(), which it consumes.
    bool handleEvent(const xcb_generic_event_t& event);

    // Ties `serverTime` to the steady instant `at`.
    void tie(xcb_timestamp_t serverTime, SteadyPoint at);
    // `now` is when the event carrying `serverTime` is being handled.
    SteadyPoint map(xcb_timestamp_t serverTime, SteadyPoint now);

private:
    X11Connection* m_connection = nullptr;
    xcb_window_t m_probe = XCB_WINDOW_NONE;
    SteadyPoint m_probeSent;
    std::optional<xcb_timestamp_t> m_baseServer;
    SteadyPoint m_baseSteady;
};
