#pragma once

#include "fakes/ChildProcesses.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

// Real X clients for tests on a real display: starts programs, finds their
// windows, switches between them the way a user would (through the window
// manager), and kills everything it started, by PID, when it goes away.
class XClients final {
public:
    XClients() = default;
    XClients(const XClients&) = delete;
    XClients& operator=(const XClients&) = delete;

    // Starts program with args; extra environment entries ("NAME=value")
    // are added to ours. Returns the process, owned here.
    QProcess* start(const QString& program, const QStringList& args,
                    const QStringList& environment = {})
    {
        // XCLIENTS_LOG=file keeps what the clients say, when a test needs a look.
        return m_children.start(program, args, ChildProcesses::environmentWith(environment),
                                qEnvironmentVariable("XCLIENTS_LOG", QProcess::nullDevice()));
    }

    struct Window {
        unsigned long id = 0; // 0 when it did not appear
        qint64 pid = 0;
        QProcess* process = nullptr;
    };

    // Starts an Xt program (xterm, xcalc, xedit, xclock) whose WM_CLASS
    // instance is the given name, and waits for its window.
    Window startWindow(const QString& program, const QString& instance, QStringList args = {},
                       const QStringList& environment = {})
    {
        QProcess* process =
            start(program, QStringList{QStringLiteral("-name"), instance} + args, environment);
        return Window{findWindow(instance, environment), process->processId(), process};
    }

    // The visible window whose WM_CLASS instance is exactly this name.
    static unsigned long findWindow(const QString& instance, const QStringList& environment = {})
    {
        const std::optional<QString> out = xdotool(
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--classname"), QLatin1Char('^') + instance + QLatin1Char('$')},
            environment);
        return out ? out->section(QLatin1Char('\n'), 0, 0).toULong() : 0;
    }

    // Asks the window manager to activate the window and waits until it has.
    static bool activate(unsigned long window, const QStringList& environment = {})
    {
        return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                        QString::number(window)},
                       environment)
            .has_value();
    }

    // A click on the bare desktop: the window manager then has no active
    // window.
    static void clickDesktop()
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("790"),
                 QStringLiteral("click"), QStringLiteral("1")});
    }

    // _NET_ACTIVE_WINDOW of the root, 0 for None or when unset.
    static unsigned long activeWindow()
    {
        const std::optional<QString> out =
            run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        return out ? out->section(QLatin1Char('#'), 1).trimmed().toULong(nullptr, 16) : 0;
    }

    // Runs a tool to its end (at most timeoutMs); its standard output, or
    // nothing when it failed.
    static std::optional<QString> run(const QString& program, const QStringList& args,
                                      const QStringList& environment = {}, int timeoutMs = 10000)
    {
        return ChildProcesses::run(program, args, environment, timeoutMs);
    }

    static std::optional<QString> xdotool(const QStringList& args,
                                          const QStringList& environment = {})
    {
        return run(QStringLiteral("xdotool"), args, environment);
    }

    // Terminates one started process (and forgets it).
    void kill(QProcess* process) { m_children.stop(process); }
    void killAll() { m_children.stopAll(); }

private:
    ChildProcesses m_children;
};
