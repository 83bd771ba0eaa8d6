#pragma once

#include "platform/PresenceSource.h"

// A presence source the test drives by hand; it remembers whether it was
// asked to poll.
class FakePresenceSource final : public PresenceSource {
    Q_OBJECT
public:
    using PresenceSource::PresenceSource;

    bool sessionOpen = false;
    int sessionOpenCalls = 0;

    void setSessionOpen(bool open) override
    {
        sessionOpen = open;
        ++sessionOpenCalls;
    }
    void goAway(std::chrono::steady_clock::time_point lastUse) { emit away(lastUse); }
    void comeBack(std::chrono::steady_clock::time_point at) { emit back(at); }
};
