#pragma once

#include "platform/PresenceSource.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <chrono>

// Idle time on GNOME, from Mutter's idle monitor on the session bus. Nothing
// polls: Mutter fires one watch when input has been absent for the threshold
// and another at the next input. A Shell that restarts forgets our watches,
// so they are set again whenever the monitor's name gets an owner.
class MutterIdleSource final : public PresenceSource {
    Q_OBJECT
public:
    static constexpr const char* serviceName = "org.gnome.Mutter.IdleMonitor";
    static constexpr const char* objectPath = "/org/gnome/Mutter/IdleMonitor/Core";
    static constexpr const char* interfaceName = "org.gnome.Mutter.IdleMonitor";

    explicit MutterIdleSource(std::chrono::milliseconds threshold,
                              QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~MutterIdleSource() override;

    // Mutter has accepted our idle watch.
    bool isWatching() const { return m_idleWatch != 0; }
    bool isAway() const { return m_away; }

private slots:
    void watchFired(uint id);

private:
    void monitorAppeared();
    void addWatch(const QString& method, const QVariantList& arguments,
                  uint MutterIdleSource::*slot);
    void removeWatch(uint id);

    std::chrono::milliseconds m_threshold;
    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
    bool m_away = false;
    bool m_warned = false;
};
