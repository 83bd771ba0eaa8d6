#pragma once

#include "platform/PresenceSource.h"
#include "platform/presence/IdleWatch.h"
#include "platform/x11/X11Connection.h"

// Idle time from the X server's screen saver extension (time since the last
// keyboard or pointer input). It keeps no timer: it samples on the program's
// one-second tick, every fifth tick while a session is open, every tick
// while idle or past the threshold (to see the return soon after the first
// input, or an inhibitor's end), and not at all otherwise. A client that resets the screen saver (a
// video player) resets that time too, so it keeps the user present.
class X11IdleSource final : public PresenceSource {
    Q_OBJECT
public:
    static constexpr int ticksPerSample = 5;

    // An empty display name means $DISPLAY; a zero threshold turns it off.
    X11IdleSource(const QByteArray& displayName, std::chrono::milliseconds threshold,
                  QObject* parent = nullptr);
    ~X11IdleSource() override;

    bool isAvailable() const { return m_available; }
    IdleWatch& watch() { return m_watch; }

    void setSessionOpen(bool open) override { m_sessionOpen = open; }
    // The program's tick.
    void tick();

private:
    void sample();

    X11Connection m_connection;
    IdleWatch m_watch;
    bool m_available = false;
    bool m_sessionOpen = false;
    int m_ticks = 0;
};
