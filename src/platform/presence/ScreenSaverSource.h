#pragma once

#include "platform/PresenceSource.h"

#include <QDBusConnection>

// The desktop's screen saver or locker on the session bus, under either name
// it may use (org.freedesktop.ScreenSaver, org.gnome.ScreenSaver): while it
// is active the user is away. Signals are matched by name, so a screen saver
// that starts after us is heard as well.
class ScreenSaverSource final : public PresenceSource {
    Q_OBJECT
public:
    explicit ScreenSaverSource(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);
    ~ScreenSaverSource() override;

private slots:
    void freedesktopActiveChanged(bool active);
    void gnomeActiveChanged(bool active);

private:
    void readInitial(int index);
    void setActive(int index, bool active);

    QDBusConnection m_bus;
    bool m_active[2] = {false, false};
};
