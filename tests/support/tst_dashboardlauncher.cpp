/*
 * Takes DashboardLauncher through four outcomes: something already listens, the dashboard has to
 * be started, nothing ever answers, and another user holds the port. Each test passes a callback
 * that records the URLs, so no browser opens, and watches the launcher's signals with spies.
 * Results arrive through the event loop, which the QTRY macros keep running while they wait.
 */
#include "support/DashboardLauncher.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The launcher against real sockets and the real dashboard program.
class DashboardLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void opensAtOnceWhenSomethingAnswers()
    {
        QTcpServer server;
        // Without a port number the system picks a free one. The server accepts connections but
        // sends no HTTP reply, so the page is expected to open on the strength of a connection
        // alone.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/dashboard").arg(server.serverPort()));
        QList<QUrl> opened;
        DashboardLauncher launcher([&](const QUrl& u) { opened.append(u); },
                                   QStringLiteral("/nonexistent/should-not-start"));
        QSignalSpy started(&launcher, &DashboardLauncher::started);
        launcher.open(url);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), url);
        QCOMPARE(started.size(), 0);
    }

    void startsTheDashboardWhenNothingListens()
    {
        // The same port goes into the URL and the program's arguments; the launcher would
        // otherwise wait at a port the dashboard does not use.
        const quint16 port = sparePort();
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/dashboard").arg(port));
        QList<QUrl> opened;
        DashboardLauncher launcher([&](const QUrl& u) { opened.append(u); },
                                   QStringLiteral(DASHBOARD_EXECUTABLE),
                                   {"--port", QString::number(port), "--database",
                                    QDir::temp().filePath("chronvel-launcher-test-none.db")});
        QSignalSpy started(&launcher, &DashboardLauncher::started);
        QSignalSpy failed(&launcher, &DashboardLauncher::failed);
        launcher.open(url);
        launcher.open(url); // a second click while waiting adds nothing
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 3000);
        QCOMPARE(started.size(), 1);
        QCOMPARE(failed.size(), 0);
        const qint64 pid = started.first().first().toLongLong();
        // The signal carries the process id. It must be positive before it reaches kill, since 0
        // would signal this test's own process group.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    }

    void opensAnywayWhenNothingEverAnswers()
    {
        const quint16 port = sparePort();
        QList<QUrl> opened;
        DashboardLauncher launcher([&](const QUrl& u) { opened.append(u); },
                                   QStringLiteral("/nonexistent/chronvel-dashboard"));
        // The program does not exist, so it cannot be started. The launcher is to report the
        // failure once, open the page all the same and stop waiting.
        QSignalSpy failed(&launcher, &DashboardLauncher::failed);
        launcher.open(QUrl(QStringLiteral("http://127.0.0.1:%1/dashboard").arg(port)));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 4000);
        QCOMPARE(opened.size(), 1);
        QVERIFY(!launcher.isWaiting());
    }

    // Another user's program took the port first: its page is not opened
    // (it would answer 403) and the launcher says whose the port is.
    void tellsWhoHoldsThePort()
    {
        if (getuid() != 0)
            QSKIP("needs root to listen as another user");
        const quint16 port = sparePort();
        // The child reports through this pipe once it listens. Without it the launcher could try
        // the port before anyone holds it.
        int ready[2];
        QVERIFY(pipe(ready) == 0);
        const pid_t holder = fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            QTcpServer server;
            // The user is changed before the socket is created, so the socket belongs to uid
            // 65534. If the change fails, listen is not tried and the parent reads an n.
            const bool ok = setuid(65534) == 0 && server.listen(QHostAddress::LocalHost, port);
            (void)!::write(ready[1], ok ? "y" : "n", 1);
            sleep(10); // bounded: the test kills it long before
            // Leaves without returning into the test runner, which would otherwise go on in both
            // processes.
            _exit(0);
        }
        char answer = 0;
        QCOMPARE(::read(ready[0], &answer, 1), ssize_t(1));
        QCOMPARE(answer, 'y');
        QList<QUrl> opened;
        DashboardLauncher launcher([&](const QUrl& u) { opened.append(u); },
                                   QStringLiteral("/nonexistent/should-not-start"));
        QSignalSpy held(&launcher, &DashboardLauncher::heldByOther);
        launcher.open(QUrl(QStringLiteral("http://127.0.0.1:%1/dashboard").arg(port)));
        QTRY_COMPARE(held.size(), 1);
        ::kill(holder, SIGKILL);
        // Kills and reaps the child before the remaining checks, because a failing check returns
        // from the function at once.
        waitpid(holder, nullptr, 0);
        QVERIFY2(held.first().first().toString().contains(QStringLiteral("uid 65534")),
                 qPrintable(held.first().first().toString()));
        QCOMPARE(opened.size(), 0);
        QVERIFY(!launcher.isWaiting());
    }

private:
    // A port nobody listens on right now.
    static quint16 sparePort()
    {
        // The system picks a free port for the probe, and closing it gives the port back so that
        // the test's own program can bind it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }
};

QTEST_GUILESS_MAIN(DashboardLauncherTest)
#include "tst_dashboardlauncher.moc"
