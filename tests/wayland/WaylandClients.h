#pragma once

#include "fakes/ChildProcesses.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

// Real Wayland clients on the compositor the fixture started: starts foot and
// weston-terminal on a given socket, switches between them through sway's IPC
// the way a user would, and kills everything it started, by PID, when it goes
// away.
class WaylandClients final {
public:
    static constexpr const char* foot = "foot";
    static constexpr const char* westonTerminal = "org.freedesktop.weston.wayland-terminal";

    WaylandClients() = default;
    WaylandClients(const WaylandClients&) = delete;
    WaylandClients& operator=(const WaylandClients&) = delete;

    // Starts program on the compositor at socket (empty: $WAYLAND_DISPLAY).
    QProcess* start(const QString& program, const QStringList& args = {},
                    const QString& socket = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!socket.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.remove(QStringLiteral("DISPLAY"));
        return m_children.start(program, args, env);
    }

    // A terminal on sway that stays open until killed.
    QProcess* startFoot()
    {
        return start(QStringLiteral("foot"), {QStringLiteral("sleep"), QStringLiteral("600")});
    }
    QProcess* startWestonTerminal(const QString& socket = {})
    {
        return start(QStringLiteral("weston-terminal"), {QStringLiteral("--shell=/bin/sh")},
                     socket);
    }

    // sway's IPC; the reply, or nothing when the command failed.
    static std::optional<QByteArray> swaymsg(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral("swaymsg"), args);
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }
    static bool focus(const char* appId)
    {
        return swaymsg({QStringLiteral("[app_id=\"^%1$\"] focus").arg(QString::fromLatin1(appId))})
            .has_value();
    }
    // How many windows of appId sway shows, waiting up to timeoutMs for at
    // least `count`.
    static bool waitForWindows(const char* appId, int count, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (windowCount(appId) >= count)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    static int windowCount(const char* appId)
    {
        const std::optional<QByteArray> tree =
            swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
        return tree
                   ? countAppId(QJsonDocument::fromJson(*tree).object(), QString::fromLatin1(appId))
                   : 0;
    }

    void kill(QProcess* process) { m_children.stop(process); }
    void killAll() { m_children.stopAll(); }

private:
    static int countAppId(const QJsonObject& node, const QString& appId)
    {
        int count = node.value(QStringLiteral("app_id")).toString() == appId ? 1 : 0;
        for (const char* key : {"nodes", "floating_nodes"}) {
            for (const QJsonValue& child : node.value(QLatin1String(key)).toArray())
                count += countAppId(child.toObject(), appId);
        }
        return count;
    }
    ChildProcesses m_children;
};
