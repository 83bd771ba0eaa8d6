#pragma once

#include "platform/PresenceSource.h"
#include "platform/x11/X11Connection.h"

// The X server's own screen saver turning on (its timeout, `xset s
// activate`, a locker that uses it) is taken like a lock: away since the last
// input before it, until it turns off again. Event-driven; it never polls.
class X11ScreenSaverSource final : public PresenceSource {
    Q_OBJECT
public:
    // An empty display name means $DISPLAY.
    explicit X11ScreenSaverSource(const QByteArray& displayName, QObject* parent = nullptr);
    ~X11ScreenSaverSource() override;

    bool isAvailable() const { return m_firstEvent != 0; }

private:
    void handleEvent(const xcb_generic_event_t& event);

    X11Connection m_connection;
    uint8_t m_firstEvent = 0;
    bool m_on = false;
};
