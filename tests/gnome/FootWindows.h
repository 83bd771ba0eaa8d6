#pragma once

#include "fakes/ChildProcesses.h"

#include <QStandardPaths>

// Real Wayland windows for the tests: foot terminals with a chosen app_id.
// Every one is ended when the test closes it or when this goes away, also
// when a test fails half-way.
class FootWindows final {
public:
    // Starts "foot -a appId -T title sleep 600", passing on only its errors;
    // the pid, or 0 when it did not start.
    qint64 start(const QString& appId, const QString& title)
    {
        const QProcess* process = m_children.start(
            QStringLiteral("foot"),
            {QStringLiteral("--log-level=error"), QStringLiteral("-a"), appId, QStringLiteral("-T"),
             title, QStringLiteral("sleep"), QStringLiteral("600")},
            QProcessEnvironment::systemEnvironment(), QString());
        return process->state() == QProcess::Running ? process->processId() : 0;
    }

    // Closes the window of this pid the way a compositor's close would end it.
    void close(qint64 pid) { m_children.stop(pid); }
    void closeAll() { m_children.stopAll(); }

    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("foot")).isEmpty();
    }

private:
    ChildProcesses m_children;
};
