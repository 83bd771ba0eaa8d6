#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QVariantMap>

// Stands in for GNOME Shell's extension registry (org.gnome.Shell.Extensions
// on org.gnome.Shell) on a private bus: it answers GetExtensionInfo from a
// table and announces changes as the Shell does.
class FakeGnomeShell final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.Extensions")
    Q_PROPERTY(QString ShellVersion READ shellVersion)
public:
    FakeGnomeShell(const QString& address, const QString& connectionName)
        : m_bus(QDBusConnection::connectToBus(address, connectionName))
    {}
    ~FakeGnomeShell() override
    {
        m_bus.unregisterService(QStringLiteral("org.gnome.Shell"));
        m_bus.unregisterObject(QStringLiteral("/org/gnome/Shell"));
    }

    bool start()
    {
        return m_bus.registerObject(QStringLiteral("/org/gnome/Shell"), this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllSignals |
                                        QDBusConnection::ExportAllProperties) &&
               m_bus.registerService(QStringLiteral("org.gnome.Shell"));
    }

    // The Shell's state numbers: 1 enabled, 2 disabled, 3 error, 4 out of date.
    void setState(const QString& uuid, int state, const QString& error = {}, bool announce = true)
    {
        m_infos[uuid] = QVariantMap{{QStringLiteral("uuid"), uuid},
                                    {QStringLiteral("state"), double(state)},
                                    {QStringLiteral("error"), error}};
        if (announce)
            emit ExtensionStateChanged(uuid, m_infos[uuid]);
    }

    // As the Shell says it ("49.1"); empty until set.
    void setShellVersion(const QString& version) { m_version = version; }
    QString shellVersion() const { return m_version; }

public slots:
    QVariantMap GetExtensionInfo(const QString& uuid) { return m_infos.value(uuid); }

signals:
    void ExtensionStateChanged(const QString& uuid, const QVariantMap& info);

private:
    QDBusConnection m_bus;
    QHash<QString, QVariantMap> m_infos;
    QString m_version;
};
