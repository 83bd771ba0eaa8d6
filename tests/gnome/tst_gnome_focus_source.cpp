// How the GNOME focus source turns the extension's reports into activations,
// against a stand-in extension on a private bus daemon.
#include "gnome/FakeGnomeShell.h"
#include "gnome/FakeShellExtension.h"
#include "platform/gnome/GnomeFocusSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

class GnomeFocusSourceTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void asksForTheFocusWhenTheExtensionAppears();
    void switchesBetweenApplicationsNotWindows();
    void aGapBetweenTwoWindowsIsNotNothing();
    void nothingFocusedIsToldWithItsStart();
    void disablingTheExtensionEndsTheFrontmostApplication();
    void theShellsAccountNamesWhatIsWrong_data();
    void theShellsAccountNamesWhatIsWrong();

private:
    // The window class is the same in every report built here, so the application id is what tells
    // applications apart.
    static ShellFocusReport report(const char* appId, uint pid, const char* title = "t")
    {
        return {QString::fromLatin1(appId), QStringLiteral("class"), pid,
                QString::fromLatin1(title)};
    }
    // Falls back to a default RunningApplication when nothing is in front, so that a QTRY_COMPARE
    // can poll it before the first activation.
    qint64 frontPid() const
    {
        return m_focus->frontmostApplication().value_or(RunningApplication{}).pid;
    }

    QProcess m_daemon;
    QString m_address;
    // Numbers the connection names, one round for each test or data row.
    int m_round = 0;
    std::unique_ptr<FakeShellExtension> m_extension;
    std::unique_ptr<GnomeFocusSource> m_focus;
};

void GnomeFocusSourceTest::initTestCase()
{
    // The tests compare English message text, so the locale is fixed.
    qputenv("LC_ALL", "C");
    qputenv("XDG_DATA_DIRS", "/nonexistent");
    // The daemon prints its address to standard output, where QProcess can read it. With --nofork
    // it stays our direct child, so terminate in cleanupTestCase reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QVERIFY2(m_daemon.waitForStarted(5000), "dbus-daemon is not installed");
    // The process can be running before it has printed its address; waiting for a complete line
    // avoids reading half of one.
    QTRY_VERIFY(m_daemon.canReadLine());
    m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void GnomeFocusSourceTest::cleanupTestCase()
{
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

void GnomeFocusSourceTest::init()
{
    // Qt keeps bus connections by name, so a repeated name could hand a test the connection of the
    // one before.
    ++m_round;
    m_extension =
        std::make_unique<FakeShellExtension>(m_address, QStringLiteral("extension%1").arg(m_round));
    // The source starts while the extension is still off the bus; a test that needs the extension
    // calls enable itself.
    m_focus = std::make_unique<GnomeFocusSource>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("focus%1").arg(m_round)));
}

void GnomeFocusSourceTest::cleanup()
{
    // The source goes first, so it is no longer there to react when the extension's destructor
    // drops the bus name.
    m_focus.reset();
    m_extension.reset();
}

void GnomeFocusSourceTest::asksForTheFocusWhenTheExtensionAppears()
{
    QVERIFY(!m_focus->isExtensionRunning());
    QVERIFY(!m_focus->limitation().isEmpty());
    QSignalSpy limitations(m_focus.get(), &FocusSource::limitationChanged);
    QSignalSpy activations(m_focus.get(), &FocusSource::applicationActivated);
    // The focus moves before the object is registered, so this signal does not reach the bus. The
    // activation below can only come from the source asking GetFocus once the name appears.
    m_extension->focus(report("org.example.A.desktop", 10));
    QVERIFY(m_extension->enable());

    QTRY_COMPARE(activations.size(), 1);
    QCOMPARE(limitations.size(), 1);
    QCOMPARE(m_focus->limitation(), QString());
    QCOMPARE(frontPid(), 10);
    QVERIFY(activations.at(0).at(0).value<RunningApplication>().activatedAt.has_value());
}

void GnomeFocusSourceTest::switchesBetweenApplicationsNotWindows()
{
    QVERIFY(m_extension->enable());
    // Waits until the source has seen the extension, so that the reports below reach it as
    // signals.
    QTRY_VERIFY(m_focus->isExtensionRunning());
    QSignalSpy activations(m_focus.get(), &FocusSource::applicationActivated);
    m_extension->focus(report("org.example.A.desktop", 10, "first window"));
    QTRY_COMPARE(activations.size(), 1);
    m_extension->focus(report("org.example.A.desktop", 10, "second window"));
    m_extension->focus(report("org.example.B.desktop", 20));
    // The second window has no check of its own: had it counted as a switch, entry 1 would hold
    // pid 10 instead of 20.
    QTRY_COMPARE(activations.size(), 2);
    QCOMPARE(activations.at(1).at(0).value<RunningApplication>().pid, 20);
    // The same application in another process is no activation; the front
    // names the process now shown.
    m_extension->focus(report("org.example.B.desktop", 21));
    QTRY_COMPARE(frontPid(), 21);
    m_extension->focus(report("org.example.A.desktop", 11));
    QTRY_COMPARE(activations.size(), 3);
    QCOMPARE(activations.at(2).at(0).value<RunningApplication>().pid, 11);
    // Our own window is never a switch: A stays in front.
    m_extension->focus(report("org.example.Own.desktop", uint(QCoreApplication::applicationPid())));
    // Reports arrive in order, so once pid 12 is in front the report of our own window has been
    // handled as well, and the count of 3 covers both.
    m_extension->focus(report("org.example.A.desktop", 12));
    QTRY_COMPARE(frontPid(), 12);
    QCOMPARE(activations.size(), 3);
}

void GnomeFocusSourceTest::aGapBetweenTwoWindowsIsNotNothing()
{
    QVERIFY(m_extension->enable());
    QSignalSpy activations(m_focus.get(), &FocusSource::applicationActivated);
    QSignalSpy nothing(m_focus.get(), &FocusSource::nothingActive);
    m_extension->focus(report("org.example.A.desktop", 10));
    QTRY_COMPARE(activations.size(), 1);
    // Nothing is told at once; the same application right after it is the
    // same session, another one an activation.
    m_extension->focus({});
    QTRY_COMPARE(nothing.size(), 1);
    QVERIFY(!m_focus->isAnythingActive());
    m_extension->focus(report("org.example.A.desktop", 10, "another window"));
    QTRY_VERIFY(m_focus->isAnythingActive());
    QCOMPARE(frontPid(), 10);
    m_extension->focus({});
    m_extension->focus(report("org.example.B.desktop", 20));
    // Entry 1 being B also shows that A's return after the short gap made no activation.
    QTRY_COMPARE(activations.size(), 2);
    QCOMPARE(nothing.size(), 2);
    QCOMPARE(activations.at(1).at(0).value<RunningApplication>().pid, 20);
}

void GnomeFocusSourceTest::nothingFocusedIsToldWithItsStart()
{
    QVERIFY(m_extension->enable());
    QSignalSpy activations(m_focus.get(), &FocusSource::applicationActivated);
    QSignalSpy nothing(m_focus.get(), &FocusSource::nothingActive);
    m_extension->focus(report("org.example.A.desktop", 10));
    QTRY_COMPARE(activations.size(), 1);
    // Taken before the empty report is sent, so the start told with nothingActive cannot be
    // earlier.
    const steady_clock::time_point before = steady_clock::now();
    m_extension->focus({});
    QTRY_COMPARE(nothing.size(), 1);
    QVERIFY(nothing.at(0).at(0).value<steady_clock::time_point>() >= before);
    QCOMPARE(m_focus->frontmostApplication().has_value(), false);
    QCOMPARE(m_focus->runningApplications().size(), 0);
    // A second empty report is the same gap.
    m_extension->focus({});
    // After a long gap the tracker has ended the session: the same
    // application again is a new activation.
    QTest::qWait(1100);
    m_extension->focus(report("org.example.A.desktop", 10));
    QTRY_COMPARE(activations.size(), 2);
    // Two empty reports in a row were sent, yet the gap was told once.
    QCOMPARE(nothing.size(), 1);
    QVERIFY(m_focus->isAnythingActive());
}

void GnomeFocusSourceTest::disablingTheExtensionEndsTheFrontmostApplication()
{
    QVERIFY(m_extension->enable());
    m_extension->focus(report("org.example.A.desktop", 10));
    QTRY_COMPARE(frontPid(), 10);
    QSignalSpy nothing(m_focus.get(), &FocusSource::nothingActive);
    QSignalSpy limitations(m_focus.get(), &FocusSource::limitationChanged);
    m_extension->disable();
    QTRY_COMPARE(limitations.size(), 1);
    // Compared without waiting: by the time the changed limitation is seen, the end of the
    // frontmost application must have been told too.
    QCOMPARE(nothing.size(), 1);
    QCOMPARE(m_focus->frontmostApplication().has_value(), false);
    QVERIFY(m_focus->limitation().contains(QStringLiteral("not installed")));
}

void GnomeFocusSourceTest::theShellsAccountNamesWhatIsWrong_data()
{
    QTest::addColumn<QString>("version"); // the Shell's, empty when it does not say
    QTest::addColumn<int>("state");       // 0: the Shell does not know the extension
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("announced"); // by signal, or only asked for at start
    QTest::addColumn<bool>("installed"); // its metadata in our data directory
    QTest::addColumn<QString>("says");

    // An unannounced state is in the Shell's table before the source is made, so the source has to
    // ask for it.
    QTest::newRow("refused, asked at start")
        << "" << 4 << "" << false << false << "does not yet support this version";
    QTest::newRow("refused, announced")
        << "" << 4 << "" << true << false << "does not yet support this version";
    // The expected text breaks off inside the error: it checks that the Shell's own words follow
    // in brackets.
    QTest::newRow("failed, with the Shell's error")
        << "" << 3 << "SyntaxError: unexpected token" << true << false
        << "failed to start (SyntaxError";
    // Known to the Shell though no directory we look in holds it.
    QTest::newRow("disabled") << "" << 2 << "" << false << false
                              << "gnome-extensions enable chronvel-focus@chronvel.com\n";
    // The form the Shell loads is the one asked about and named.
    QTest::newRow("disabled on GNOME 49")
        << "49.1" << 2 << "" << false << false
        << "gnome-extensions enable chronvel-focus-module@chronvel.com\n";
    QTest::newRow("refused by a Shell newer than any it claims")
        << "51.0" << 4 << "" << false << false
        << "(51.0), so the active window cannot be seen. "
           "Update Chronvel.";
    // Installed during the session: the Shell knows nothing of it yet.
    // Installed during the session: the Shell knows nothing of it yet, and
    // only a new login makes it look (not "install", not "enable").
    QTest::newRow("installed after login")
        << "43.9" << 0 << "" << false << true
        << "installed after you logged in, so GNOME Shell has not loaded it yet and the active "
           "window cannot be seen. Log out and back in.";
    QTest::newRow("installed after login, GNOME 50")
        << "50.0" << 0 << "" << false << true
        << "installed after you logged in, so GNOME Shell has not loaded it yet and the active "
           "window cannot be seen. Log out and back in.";
}

void GnomeFocusSourceTest::theShellsAccountNamesWhatIsWrong()
{
    QFETCH(QString, version);
    QFETCH(int, state);
    QFETCH(QString, error);
    QFETCH(bool, announced);
    QFETCH(bool, installed);
    QFETCH(QString, says);
    // Uses the major version alone: "49.1" gives 49, and an empty version gives 0.
    const QString uuid = QString::fromLatin1(
        ShellFocusReport::extensionUuidFor(version.section(u'.', 0, 0).toInt()));
    QTemporaryDir home;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // An empty data directory keeps an extension installed for the user running the test out of
    // the result.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    // A failed QVERIFY returns early; the guard restores the variable then too, so later rows are
    // not affected.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    if (installed) {
        const QString dir = home.filePath(QStringLiteral("gnome-shell/extensions/") + uuid);
        QVERIFY(QDir().mkpath(dir));
        QFile metadata(dir + QStringLiteral("/metadata.json"));
        QVERIFY(metadata.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, so the metadata is on disk before the new
        // source looks for it.
        metadata.write("{}");
    }
    FakeGnomeShell shell(m_address, QStringLiteral("shell%1").arg(m_round));
    shell.setShellVersion(version);
    QVERIFY(shell.start());
    // State 0 leaves the table empty, so GetExtensionInfo answers with an empty map.
    if (!announced && state != 0)
        shell.setState(uuid, state, error, false);
    // Replaces the source from init, which was made before the Shell was on the bus. The suffix b
    // gives the new one its own connection in the same round.
    m_focus = std::make_unique<GnomeFocusSource>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("focus%1b").arg(m_round)));
    QSignalSpy limitations(m_focus.get(), &FocusSource::limitationChanged);
    if (announced) {
        // Lets the source settle on the unknown extension first, so that the change below comes
        // from the announcement.
        QTRY_VERIFY(m_focus->limitation().contains(QStringLiteral("not installed")));
        shell.setState(uuid, state, error);
    }
    QTRY_VERIFY2(m_focus->limitation().contains(says), qPrintable(m_focus->limitation()));
    QCOMPARE(limitations.size(), 1);
    // Another uuid's news changes nothing.
    shell.setState(QStringLiteral("other@example.com"), 3, QStringLiteral("boom"));
    // That a signal stays away cannot be polled for, so this gives an unwanted one time to arrive
    // before counting again.
    QTest::qWait(100);
    QCOMPARE(limitations.size(), 1);
}

QTEST_MAIN(GnomeFocusSourceTest)
#include "tst_gnome_focus_source.moc"
