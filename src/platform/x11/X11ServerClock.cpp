#include "platform/x11/X11ServerClock.h"

#include <cstdint>

X11ServerClock::SteadyPoint X11ServerClock::map(xcb_timestamp_t serverTime, SteadyPoint now)
{
    // CurrentTime (0) is no time at all.
    if (serverTime == XCB_CURRENT_TIME)
        return now;
    if (!m_baseServer) {
        m_baseServer = serverTime;
        m_baseSteady = now;
        return now;
    }
    // The signed difference survives the wrap of the server's counter.
    const auto delta = std::chrono::milliseconds(int32_t(serverTime - *m_baseServer));
    const SteadyPoint mapped = m_baseSteady + delta;
    if (mapped <= now)
        return mapped;
    m_baseServer = serverTime;
    m_baseSteady = now;
    return now;
}
