#pragma once

#include "platform/XClients.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <memory>

// An X server of a test's own (Xvfb on the first free display from :40 up),
// for what cannot be shown on the shared fixture display: a desktop without a
// window manager, or a server that goes away. Everything it started is
// killed by PID when it goes.
class XServer final {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { stop(); }

    bool start()
    {
        for (int n = 40; n < 140; ++n) {
            const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(n);
            if (QFile::exists(lock) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_display = QStringLiteral(":%1").arg(n);
            // -noreset: a server that resets when its last client leaves is
            // briefly gone between our probe and the next connection.
            m_server = m_clients.start(QStringLiteral("Xvfb"),
                                       {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
            // Generous: the machines that run this are often busy.
            for (int i = 0; i < 200 && m_server->state() == QProcess::Running; ++i) {
                if (ownsLock(lock) &&
                    XClients::run(QStringLiteral("xdpyinfo"), {}, environment(), 2000))
                    return true;
                QThread::msleep(50);
            }
            m_clients.kill(m_server); // lost a race for this display: take the next
            m_server = nullptr;
        }
        return false;
    }

    // Starts openbox and waits until it has announced itself; null when it
    // did not.
    QProcess* startWindowManager()
    {
        QProcess* wm = m_clients.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")},
                                       environment());
        for (int i = 0; i < 200 && wm->state() == QProcess::Running; ++i) {
            const std::optional<QString> out =
                XClients::run(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                              environment());
            if (out && out->contains(QLatin1String("window id")))
                return wm;
            QThread::msleep(50);
        }
        return nullptr;
    }

    XClients& clients() { return m_clients; }
    const QString& display() const { return m_display; }
    QStringList environment() const { return {QStringLiteral("DISPLAY=") + m_display}; }

    // Kills the server itself; what ran on it follows when we go.
    void killServer()
    {
        if (m_server)
            m_clients.kill(m_server);
        m_server = nullptr;
    }
    void stop()
    {
        killServer();
        m_clients.killAll();
    }

private:
    bool ownsLock(const QString& lock) const
    {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().trimmed().toLongLong() == m_server->processId();
    }

    XClients m_clients;
    QProcess* m_server = nullptr;
    QString m_display;
};
