#pragma once

#include <QDBusConnection>
#include <QString>

// Shows a notice through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). Never waits for it:
// the call goes out and its answer, or the lack of a server, is only logged.
class DesktopNotifier final {
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    void notify(const QString& summary, const QString& body);

private:
    QDBusConnection m_bus;
};
