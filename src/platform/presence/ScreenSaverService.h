#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>

class QDBusServiceWatcher;

// The org.freedesktop.ScreenSaver inhibition service, for desktops where
// nobody offers it (a bare window manager): players and browsers call
// Inhibit there while they play, and a call to a name nobody owns is lost.
// The name is taken only when free and given up to any screen saver that
// asks for it; an inhibitor whose program leaves the bus is dropped. Where
// the desktop owns the name, its own inhibition query is asked instead
// (IdleInhibitors).
class ScreenSaverService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit ScreenSaverService(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);
    ~ScreenSaverService() override;

    bool ownsName() const { return m_owner; }
    bool isInhibited() const { return !m_inhibitors.isEmpty(); }

public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason);
    Q_SCRIPTABLE void UnInhibit(uint cookie);
    // Never active: we blank nothing.
    Q_SCRIPTABLE bool GetActive() { return false; }

private slots:
    void nameLost(const QString& name);

private:
    void forget(const QString& client);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_clients = nullptr;
    // cookie -> the unique bus name of the program that holds it
    QHash<uint, QString> m_inhibitors;
    uint m_lastCookie = 0;
    bool m_owner = false;
};
