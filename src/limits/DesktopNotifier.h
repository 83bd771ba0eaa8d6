#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

// Shows a notice through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). Never waits for it:
// the call goes out and its answer, or the lack of a server, is only logged.
class DesktopNotifier final {
public:
    // The session bus, connected at the first notice: a day without one
    // costs no connection, and start-up does not wait for the bus.
    DesktopNotifier() = default;
    explicit DesktopNotifier(QDBusConnection bus) : m_bus(std::move(bus)) {}

    void notify(const QString& summary, const QString& body);

private:
    std::optional<QDBusConnection> m_bus;
};
