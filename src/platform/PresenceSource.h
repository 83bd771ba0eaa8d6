#pragma once

#include <QObject>
#include <chrono>

// One way of telling that the user is away: the machine sleeping, the screen
// locked, no input for a while. Times are on the monotonic clock, so a jump of
// the wall clock moves nothing. A source that cannot work on this desktop says
// so once at debug level and stays silent.
class PresenceSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PresenceSource() override = default;

    // Whether a session is open. Sources that must poll (idle time) poll only
    // while one is; event-driven sources may ignore it.
    virtual void setSessionOpen(bool open) { (void)open; }

signals:
    // The user was last present at lastUse (at or before now).
    void away(std::chrono::steady_clock::time_point lastUse);
    // The user is back since at (the input or event that ended the absence).
    void back(std::chrono::steady_clock::time_point at);
};
