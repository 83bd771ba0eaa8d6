#pragma once

#include "platform/gnome/ShellFocusReport.h"

#include <QDBusConnection>
#include <QObject>

// Stands in for Chronvel's Shell extension on a private bus: the same name,
// object, method and signal, on a connection of its own, so that taking the
// name and dropping it looks to the focus source as enabling and disabling it.
class FakeShellExtension final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.chronvel.ShellFocus")
public:
    FakeShellExtension(const QString& address, const QString& connectionName)
        : m_bus(QDBusConnection::connectToBus(address, connectionName))
    {}
    ~FakeShellExtension() override { disable(); }

    bool enable()
    {
        return m_bus.registerObject(QString::fromLatin1(ShellFocusReport::objectPath), this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(QString::fromLatin1(ShellFocusReport::busName));
    }
    void disable()
    {
        m_bus.unregisterService(QString::fromLatin1(ShellFocusReport::busName));
        m_bus.unregisterObject(QString::fromLatin1(ShellFocusReport::objectPath));
    }

    // The focus moves: remembered for GetFocus and announced.
    void focus(const ShellFocusReport& report)
    {
        m_current = report;
        emit FocusChanged(report.appId, report.wmClass, report.pid, report.title);
    }

public slots:
    QString GetFocus(QString& wmClass, uint& pid, QString& title)
    {
        wmClass = m_current.wmClass;
        pid = m_current.pid;
        title = m_current.title;
        return m_current.appId;
    }

signals:
    void FocusChanged(const QString& appId, const QString& wmClass, uint pid, const QString& title);

private:
    QDBusConnection m_bus;
    ShellFocusReport m_current;
};
