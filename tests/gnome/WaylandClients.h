#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <optional>
#include <vector>

// Real Wayland windows for the tests: foot terminals with a chosen app_id.
// Every process started here is ended by its own handle when the fixture
// goes, also when a test fails half-way.
class WaylandClients final {
public:
    ~WaylandClients() { closeAll(); }

    // Starts "foot -a appId -T title sleep 600", telling only its errors;
    // the pid, or 0 when it did not start.
    qint64 startFoot(const QString& appId, const QString& title)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral("foot"),
                       {QStringLiteral("--log-level=error"), QStringLiteral("-a"), appId,
                        QStringLiteral("-T"), title, QStringLiteral("sleep"),
                        QStringLiteral("600")});
        if (!process->waitForStarted(5000))
            return 0;
        const qint64 pid = process->processId();
        m_processes.push_back(std::move(process));
        return pid;
    }

    // Closes the window of this pid the way a compositor's close would end it.
    void close(qint64 pid)
    {
        for (auto& process : m_processes) {
            if (process->processId() == pid)
                end(*process);
        }
    }

    void closeAll()
    {
        for (auto& process : m_processes)
            end(*process);
        m_processes.clear();
    }

    // Runs a program to its end; its standard output, or nothing when it
    // failed or took longer than timeoutMs.
    static std::optional<QString> run(const QString& program, const QStringList& args,
                                      int timeoutMs = 10000)
    {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, args);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("foot")).isEmpty();
    }

private:
    static void end(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};
