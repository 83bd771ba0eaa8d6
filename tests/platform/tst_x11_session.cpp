// A-B-A on a real desktop: the X11 focus source feeding the real tracker and a
// real database file, read back with the sqlite3 tool.
#include "platform/XClients.h"
#include "platform/x11/X11FocusSource.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

// The one test goes the whole way from window switches to stored rows, so it takes several seconds
// of real time.
class X11SessionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void switchesBetweenTwoProgramsStoreThreeSessions();

private:
    QTemporaryDir m_dir;
    XClients m_clients;
};

void X11SessionTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An empty data home and a fixed system directory keep the user's own entries, which could
    // change ids and names, out of the result.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", "/usr/share");
    qputenv("LC_ALL", "C");
}

void X11SessionTest::switchesBetweenTwoProgramsStoreThreeSessions()
{
    // Gives the programs fixed places, the terminal at the left edge and the calculator 400 pixels
    // from it.
    const auto geometry = [](const char* value) {
        return QStringList{QStringLiteral("-geometry"), QString::fromLatin1(value)};
    };
    const XClients::Window term = m_clients.startWindow(
        QStringLiteral("xterm"), QStringLiteral("sessionTerm"), geometry("40x10+0+0"));
    const XClients::Window calc = m_clients.startWindow(
        QStringLiteral("xcalc"), QStringLiteral("sessionCalc"), geometry("+400+0"));
    QVERIFY(term.id && calc.id);

    X11FocusSource focus;
    const QString path = m_dir.filePath(QStringLiteral("store/data.db"));
    DataStore store(path);
    QVERIFY(store.isOpen());
    // Declared after the source and the store it works with, so it is destroyed before them.
    AppTracker tracker(focus, store);

    QVERIFY(XClients::activate(term.id));
    // Tracking starts with whatever is in front, so the terminal has to be there first or the
    // first row would be another program's.
    QTRY_COMPARE(focus.frontmostApplication().value_or(RunningApplication{}).pid, term.pid);
    tracker.startTracking();
    QCOMPARE(tracker.currentBundleID(), QStringLiteral("debian-xterm"));
    QTest::qWait(1300);

    QVERIFY(XClients::activate(calc.id));
    QTRY_COMPARE(tracker.currentBundleID(), QStringLiteral("XCalc"));
    QTest::qWait(1300);

    QVERIFY(XClients::activate(term.id));
    QTRY_COMPARE(tracker.currentBundleID(), QStringLiteral("debian-xterm"));
    // Nothing active for a moment, then the same program again: one session.
    XClients::clickDesktop();
    QTRY_COMPARE(XClients::activeWindow(), 0ul);
    // This pause and the 700 ms below add up to 1300 ms, as long as each of the first two stays.
    QTest::qWait(600);
    QVERIFY(XClients::activate(term.id));
    QTest::qWait(700);
    // Ends the last session, which no further switch would close. It has to come before the flush,
    // so that its row is written too.
    tracker.stopTracking();
    QVERIFY(store.flush()); // the store writes behind

    // Read by a separate program, which sees only what has reached the file.
    const std::optional<QString> rows = ChildProcesses::storedRows(path);
    QVERIFY(rows);
    // Three rows in order of time: the return to the terminal is a session of its own, and the
    // moment on the empty desktop has not split it into two.
    QCOMPARE(*rows, QStringLiteral("debian-xterm|XTerm|1|1\n"
                                   "XCalc|XCalc|1|1\n"
                                   "debian-xterm|XTerm|1|1\n"));
}

QTEST_MAIN(X11SessionTest)
#include "tst_x11_session.moc"
