#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// The programs a test starts on a real display or compositor. Each is ended
// (TERM, then KILL after 2 s) when the test stops it, and every one still
// running when this goes away, also when a test fails half-way.
class ChildProcesses final {
public:
    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    ~ChildProcesses() { stopAll(); }

    // Starts program with args in the given environment. Its output goes
    // nowhere; its errors are appended to errorFile, or passed on to ours
    // when errorFile is empty. The process is owned here.
    QProcess*
    start(const QString& program, const QStringList& args,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
          const QString& errorFile = QProcess::nullDevice())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        if (errorFile.isEmpty())
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            process->setStandardErrorFile(errorFile, QIODevice::Append);
        process->start(program, args);
        process->waitForStarted(5000);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Ends one started process and forgets it.
    void stop(const QProcess* process)
    {
        std::erase_if(m_processes, [process](const auto& p) {
            if (p.get() != process)
                return false;
            end(*p);
            return true;
        });
    }
    void stop(qint64 pid)
    {
        const auto it = std::find_if(m_processes.begin(), m_processes.end(),
                                     [pid](const auto& p) { return p->processId() == pid; });
        if (it != m_processes.end())
            stop(it->get());
    }
    void stopAll()
    {
        for (auto& process : m_processes)
            end(*process);
        m_processes.clear();
    }

    // Our environment with "NAME=value" entries put over it.
    static QProcessEnvironment environmentWith(const QStringList& entries)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : entries)
            environment.insert(entry.section(QLatin1Char('='), 0, 0),
                               entry.section(QLatin1Char('='), 1));
        return environment;
    }

    // Runs a tool to its end (at most timeoutMs); its standard output, or
    // nothing when it failed.
    static std::optional<QString> run(const QString& program, const QStringList& args,
                                      const QStringList& environment = {}, int timeoutMs = 10000)
    {
        QProcess process;
        if (!environment.isEmpty())
            process.setProcessEnvironment(environmentWith(environment));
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

    // The sessions stored in the database file at path, one line each, read
    // with the sqlite3 tool rather than our own code: the columns given, in
    // the order they were stored; with header, the column names first.
    static std::optional<QString>
    storedRows(const QString& path,
               const QString& columns =
                   QStringLiteral("bundleID, appName, duration >= 1.0, endTime > startTime"),
               bool header = false)
    {
        QStringList args;
        if (header)
            args << QStringLiteral("-header");
        args << path << QStringLiteral("SELECT %1 FROM app_sessions ORDER BY id").arg(columns);
        return run(QStringLiteral("sqlite3"), args);
    }

private:
    static void end(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};
