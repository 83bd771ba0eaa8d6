// Chronvel's Shell extension inside a real headless GNOME Shell (started by
// scripts/gnome-fixture.sh): real foot windows, focus moved with Alt+Tab on
// Mutter's virtual keyboard, the real tracker and a real database file.
#include "gnome/FootWindows.h"
#include "gnome/MutterKeyboard.h"
#include "platform/gnome/GnomeFocusSource.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString uuid = QString::fromLatin1(ShellFocusReport::extensionUuid);

qint64 frontPid(const FocusSource& focus)
{
    return focus.frontmostApplication().value_or(RunningApplication{}).pid;
}

// The pid of the window the Shell itself has focused, asked of the extension.
qint64 shellFocusPid()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(ShellFocusReport::busName), QLatin1String(ShellFocusReport::objectPath),
        QLatin1String(ShellFocusReport::interfaceName), QStringLiteral("GetFocus"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 4
               ? reply.arguments().at(2).toUInt()
               : 0;
}

// Alt+Tab until the Shell focuses the window of pid (three tries). On a busy
// machine the Shell now and then lets a quick Alt+Tab go without moving the
// focus; that is the Shell's input, not what is tested here, so it is tried
// again. What the tracker makes of the moves is checked by the caller.
bool altTabTo(MutterKeyboard& keyboard, qint64 pid)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!keyboard.altTab())
            return false;
        QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired()) {
            if (shellFocusPid() == pid)
                return true;
            QTest::qWait(50);
        }
    }
    return false;
}

QVariant shellProperty(const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.gnome.Shell") << name;
    const QDBusReply<QVariant> reply = QDBusConnection::sessionBus().call(get);
    return reply.isValid() ? reply.value() : QVariant();
}

// What the Shell says about an extension; empty when it does not know it.
QVariantMap extensionInfo(const QString& extension)
{
    QDBusMessage info = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
    info << extension;
    const QDBusReply<QVariantMap> reply = QDBusConnection::sessionBus().call(info);
    return reply.isValid() ? reply.value() : QVariantMap();
}

QStringList claimedVersions(const QString& metadataPath)
{
    QFile file(metadataPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList versions;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll())["shell-version"].toArray())
        versions << v.toString();
    return versions;
}

} // namespace

class GnomeShellSessionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { m_windows.closeAll(); }
    void extensionRunsOnTheVersionsItClaims();
    void switchesBetweenTwoApplicationsStoreThreeSessions();
    void twoProcessesOfOneApplicationAreOneSession();
    void disablingTheExtensionSaysHowToEnableIt();

private:
    QTemporaryDir m_dir;
    FootWindows m_windows;
};

void GnomeShellSessionTest::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("CHRONVEL_GNOME_FIXTURE"),
             "run inside scripts/gnome-fixture.sh (ctest -L gnome)");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY2(FootWindows::available(), "foot is not installed");
    QVERIFY(m_dir.isValid());
    qputenv("LC_ALL", "C");
}

void GnomeShellSessionTest::extensionRunsOnTheVersionsItClaims()
{
    const QString version = shellProperty(QStringLiteral("ShellVersion")).toString();
    QVERIFY2(!version.isEmpty(), "the Shell did not say its version");
    const QString major = version.section(u'.', 0, 0);

    const QString installed = ShellExtensionStatus::installedMetadata(uuid);
    QVERIFY(installed.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY2(claimedVersions(installed).contains(major), qPrintable(version));
    // The module form must never be offered to a Shell that cannot load it.
    const QString moduleForm =
        QStringLiteral(CHRONVEL_SOURCE_DIR "/data/gnome-shell/module/metadata.json");
    QVERIFY(!claimedVersions(moduleForm).isEmpty());
    QVERIFY(!claimedVersions(moduleForm).contains(major));

    // The Shell's own account: the legacy form enabled (1) without error;
    // the module form (installed beside it by the fixture) refused as out of
    // date (4), for its metadata, before its syntax could fail it (3).
    const QVariantMap legacy = extensionInfo(uuid);
    QCOMPARE(legacy.value(QStringLiteral("state")).toDouble(), 1.0);
    QCOMPARE(legacy.value(QStringLiteral("error")).toString(), QString());
    const QVariantMap module = extensionInfo(QStringLiteral("chronvel-focus-module@chronvel.com"));
    QCOMPARE(module.value(QStringLiteral("state")).toDouble(), 4.0);
}

void GnomeShellSessionTest::switchesBetweenTwoApplicationsStoreThreeSessions()
{
    GnomeFocusSource focus;
    QVERIFY(focus.isExtensionRunning());
    QCOMPARE(focus.limitation(), QString());
    const QString path = m_dir.filePath(QStringLiteral("store/data.db"));
    DataStore store(path);
    QVERIFY(store.isOpen());
    AppTracker tracker(focus, store);
    MutterKeyboard keyboard;
    QVERIFY2(keyboard.isReady(), qPrintable(keyboard.error()));

    // "foot" names the installed foot.desktop; "chronvel-beta" names nothing
    // installed, so the Shell gives it a window:N id.
    const qint64 foot = m_windows.start(QStringLiteral("foot"), QStringLiteral("alpha"));
    QVERIFY(foot);
    QTRY_COMPARE_WITH_TIMEOUT(frontPid(focus), foot, 10000);
    const qint64 beta = m_windows.start(QStringLiteral("chronvel-beta"), QStringLiteral("beta"));
    QVERIFY(beta);
    QTRY_COMPARE_WITH_TIMEOUT(frontPid(focus), beta, 10000);
    QVERIFY(altTabTo(keyboard, foot));
    QTRY_COMPARE(frontPid(focus), foot);

    QSignalSpy activations(&focus, &FocusSource::applicationActivated);
    tracker.startTracking();
    QCOMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QTest::qWait(1300);
    const auto beforeSwitch = std::chrono::steady_clock::now();
    QVERIFY(altTabTo(keyboard, beta));
    QTRY_COMPARE(tracker.currentBundleID(), QStringLiteral("chronvel-beta"));
    QTest::qWait(1300);
    QVERIFY(altTabTo(keyboard, foot));
    QTRY_COMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QTest::qWait(1300);
    tracker.stopTracking();
    QVERIFY(store.flush()); // the store writes behind

    QCOMPARE(activations.size(), 2);
    const auto first = activations.at(0).at(0).value<RunningApplication>();
    QCOMPARE(first.pid, beta);
    QVERIFY(first.activatedAt && *first.activatedAt >= beforeSwitch);

    const std::optional<QString> rows = ChildProcesses::storedRows(path);
    QVERIFY(rows);
    QCOMPARE(*rows, QStringLiteral("foot|Foot|1|1\n"
                                   "chronvel-beta|chronvel-beta|1|1\n"
                                   "foot|Foot|1|1\n"));
    // For the record (tools/aba-rows.sh): the rows as stored.
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void GnomeShellSessionTest::twoProcessesOfOneApplicationAreOneSession()
{
    GnomeFocusSource focus;
    QVERIFY(focus.isExtensionRunning());
    const QString path = m_dir.filePath(QStringLiteral("two-processes.db"));
    DataStore store(path);
    QVERIFY(store.isOpen());
    AppTracker tracker(focus, store);

    // A second foot window from a process of its own takes the focus, and
    // closing it gives the focus back to the first: foot all along.
    const qint64 first = m_windows.start(QStringLiteral("foot"), QStringLiteral("one"));
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(frontPid(focus), first, 10000);
    QSignalSpy activations(&focus, &FocusSource::applicationActivated);
    tracker.startTracking();
    QCOMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QTest::qWait(1300);
    const qint64 second = m_windows.start(QStringLiteral("foot"), QStringLiteral("two"));
    QVERIFY(second);
    QTRY_COMPARE_WITH_TIMEOUT(shellFocusPid(), second, 10000);
    QTest::qWait(1300);
    m_windows.close(second);
    QTRY_COMPARE_WITH_TIMEOUT(shellFocusPid(), first, 10000);
    QTest::qWait(1300);
    tracker.stopTracking();
    QVERIFY(store.flush());

    const std::optional<QString> rows =
        ChildProcesses::storedRows(path, QStringLiteral("bundleID, duration BETWEEN 3.5 AND 6.0"));
    QVERIFY(rows);
    QCOMPARE(*rows, QStringLiteral("foot|1\n"));
    QCOMPARE(activations.size(), 0);
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void GnomeShellSessionTest::disablingTheExtensionSaysHowToEnableIt()
{
    GnomeFocusSource focus;
    const qint64 foot = m_windows.start(QStringLiteral("foot"), QStringLiteral("gamma"));
    QTRY_COMPARE_WITH_TIMEOUT(frontPid(focus), foot, 10000);
    QSignalSpy limitations(&focus, &FocusSource::limitationChanged);
    QSignalSpy nothing(&focus, &FocusSource::nothingActive);

    QVERIFY(
        ChildProcesses::run(QStringLiteral("gnome-extensions"), {QStringLiteral("disable"), uuid}));
    QTRY_COMPARE(limitations.size(), 1);
    QVERIFY(!focus.isExtensionRunning());
    QCOMPARE(nothing.size(), 1);
    QCOMPARE(focus.frontmostApplication().has_value(), false);
    const QString english = focus.limitation();
    QVERIFY2(english.contains(QStringLiteral("not enabled")), qPrintable(english));
    QVERIFY2(english.contains(QStringLiteral("gnome-extensions enable ") + uuid),
             qPrintable(english));
    QVERIFY2(english.contains(QStringLiteral("log out")), qPrintable(english));
    qputenv("LC_ALL", "zh_CN.UTF-8");
    const QString chinese = focus.limitation();
    qputenv("LC_ALL", "C");
    QVERIFY2(chinese.contains(QStringLiteral("未启用")), qPrintable(chinese));
    QVERIFY2(chinese.contains(QStringLiteral("gnome-extensions enable ") + uuid),
             qPrintable(chinese));
    qInfo().noquote() << "limitation:" << english;

    // Enabled again: noticed without a restart, and the focus is asked for.
    QVERIFY(
        ChildProcesses::run(QStringLiteral("gnome-extensions"), {QStringLiteral("enable"), uuid}));
    QTRY_COMPARE(limitations.size(), 2);
    QVERIFY(focus.isExtensionRunning());
    QCOMPARE(focus.limitation(), QString());
    QTRY_COMPARE(frontPid(focus), foot);
}

QTEST_MAIN(GnomeShellSessionTest)
#include "tst_gnome_shell_session.moc"
