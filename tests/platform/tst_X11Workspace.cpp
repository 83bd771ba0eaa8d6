// The X11 workspace against a real X server, window manager and programs.
#include "platform/XClients.h"
#include "platform/x11/X11Workspace.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// A desktop file's id is its path below applications/ with slashes turned into dashes and the
// suffix dropped: chronvel-test/calc.desktop becomes chronvel-test-calc.
const QString calcEntryId = QStringLiteral("chronvel-test-calc");

// The spy must hold at least one signal, since last() may not be called on an empty list. The
// tests therefore call it after a switchTo() that succeeded.
RunningApplication lastActivation(const QSignalSpy& spy)
{
    return spy.last().at(0).value<RunningApplication>();
}

// Whether the icon draws something, not merely exists.
bool drawsSomething(const QIcon& icon)
{
    // The fixed format gives pixels with an alpha channel whatever the icon engine produced. An
    // icon without a pixmap yields a null image of height 0, so the loops do not run and the
    // answer is false.
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

// The desktop entry and the three programs are set up once and shared, while the workspace is
// built anew for each test and each data row. A test that changes the environment, the entries or
// the current desktop has to leave them as the next one expects. Many tests first bring a known
// program to the front, then attach a spy, then switch.
class X11WorkspaceTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void activationsFollowSwitchesBetweenPrograms();
    void windowsOfOneProcessAreOneApplication();
    void noActiveWindowIsNotAnActivation();
    void xtermIsItsInstalledEntry();
    void userEntryGivesIdAndLocalizedName_data();
    void userEntryGivesIdAndLocalizedName();
    void newEntryIsSeenWithoutRestart();
    void runningApplicationsFollowTheClientList();
    void showOnAllDesktopsKeepsWindowOnEveryDesktop();
    void compositingFollowsTheCompositor();

private:
    // Activates the window and waits for the announcement it causes.
    bool switchTo(unsigned long window, QSignalSpy& spy);

    // Declared before the clients and the workspace, so it is destroyed after them and the
    // directory outlives what reads from it.
    QTemporaryDir m_dataHome;
    XClients m_clients;
    XClients::Window m_term;
    XClients::Window m_calc;
    XClients::Window m_edit;
    std::unique_ptr<X11Workspace> m_workspace;
};

void X11WorkspaceTest::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    // Set before the first workspace exists and before any client starts, so that both see the
    // same entries: the temporary directory for the user, /usr/share for the system.
    qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", "/usr/share");
    // LC_ALL overrides the other locale variables and LANGUAGE could still name translations, so
    // both are fixed to get untranslated names.
    qputenv("LC_ALL", "C");
    qunsetenv("LANGUAGE");

    // An entry of the user's own, in a subdirectory: its id is "chronvel-test-calc".
    QVERIFY(QDir(m_dataHome.path()).mkpath(QStringLiteral("applications/chronvel-test")));
    const QString iconPath = m_dataHome.filePath(QStringLiteral("calc.png"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QVERIFY(icon.save(iconPath));
    QFile entry(m_dataHome.filePath(QStringLiteral("applications/chronvel-test/calc.desktop")));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // The window is started with its own instance name, chronvelCalc, so it is the class XCalc,
    // named in StartupWMClass, that ties it to this entry.
    entry.write("[Desktop Entry]\nType=Application\nName=Calculator, desk\n"
                "Name[zh_CN]=\xe8\xae\xa1\xe7\xae\x97\xe5\x99\xa8\nExec=xcalc\nIcon=" +
                iconPath.toUtf8() + "\nStartupWMClass=XCalc\n");
    // Closing flushes the entry to disk before a workspace looks for it.
    entry.close();

    // Along the top edge, so that the bottom of the desktop stays bare.
    const auto geometry = [](const char* value) {
        return QStringList{QStringLiteral("-geometry"), QString::fromLatin1(value)};
    };
    // xterm counts its size in character cells, so 40x10 is columns by rows; the 300x200 for xedit
    // below is in pixels.
    m_term = m_clients.startWindow(QStringLiteral("xterm"), QStringLiteral("chronvelTerm"),
                                   geometry("40x10+0+0"));
    // An id of 0 means that no window appeared. A failure in initTestCase() keeps Qt Test from
    // running the test functions at all.
    QVERIFY(m_term.id);
    m_calc = m_clients.startWindow(QStringLiteral("xcalc"), QStringLiteral("chronvelCalc"),
                                   geometry("+400+0"));
    QVERIFY(m_calc.id);
    m_edit = m_clients.startWindow(QStringLiteral("xedit"), QStringLiteral("chronvelEdit"),
                                   geometry("300x200+700+0"));
    QVERIFY(m_edit.id);
}

void X11WorkspaceTest::init()
{
    // Built after the programs are up, so a new workspace has to pick up windows that already
    // exist.
    m_workspace = std::make_unique<X11Workspace>();
    QVERIFY(m_workspace->isFollowingFocus());
}

void X11WorkspaceTest::cleanup()
{
    // Runs after a failed test too, so a locale set by one data row cannot leak into the next.
    m_workspace.reset();
    qputenv("LC_ALL", "C");
    qunsetenv("LANGUAGE");
}

bool X11WorkspaceTest::switchTo(unsigned long window, QSignalSpy& spy)
{
    // The count is taken before activating, so a signal that arrives early still counts. When the
    // program is already in front there is no new signal and the wait times out with false;
    // callers therefore start from another program.
    const qsizetype before = spy.count();
    return XClients::activate(window) && QTest::qWaitFor([&] { return spy.count() > before; });
}

// Makes the window's program frontmost, announced or not.
#define MAKE_FRONT(window)                                                                         \
    do {                                                                                           \
        QVERIFY(XClients::activate((window).id));                                                  \
        QTRY_COMPARE(m_workspace->frontmostApplication().value_or(RunningApplication{}).pid,       \
                     (window).pid);                                                                \
    } while (false)

void X11WorkspaceTest::activationsFollowSwitchesBetweenPrograms()
{
    // Done before the spy is attached, so the activation it may cause is not counted.
    MAKE_FRONT(m_term);
    QSignalSpy spy(m_workspace.get(), &Workspace::applicationActivated);
    const struct {
        XClients::Window window;
        QString bundleID;
    } switches[] = {{m_calc, calcEntryId},
                    {m_edit, QStringLiteral("Xedit")},
                    {m_term, QStringLiteral("debian-xterm")},
                    {m_calc, calcEntryId}};
    // The calculator comes up twice to show that returning to an earlier program is announced
    // again. Xedit has no entry at this point and goes by its window class.
    for (const auto& expected : switches) {
        QVERIFY(switchTo(expected.window.id, spy));
        QCOMPARE(lastActivation(spy).pid, expected.window.pid);
        QCOMPARE(lastActivation(spy).bundleID, expected.bundleID);
        QCOMPARE(m_workspace->frontmostApplication()->bundleID, expected.bundleID);
    }
    // Leaves time for a surplus signal to arrive: four switches must give exactly four
    // announcements.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 4);
}

void X11WorkspaceTest::windowsOfOneProcessAreOneApplication()
{
    // Two top-level windows of this very process, which has no desktop
    // entry: its icon is the one its windows carry.
    QWindow first, second;
    QPixmap blue(16, 16);
    blue.fill(QColor(0, 0, 255));
    first.setIcon(QIcon(blue));
    second.setIcon(QIcon(blue));
    // Both windows are shown before the spy exists, as mapping a window may itself move the focus.
    for (QWindow* window : {&first, &second}) {
        window->setGeometry(0, 300, 200, 120);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    MAKE_FRONT(m_calc);
    QSignalSpy spy(m_workspace.get(), &Workspace::applicationActivated);

    QVERIFY(switchTo(first.winId(), spy));
    QCOMPARE(lastActivation(spy).pid, QCoreApplication::applicationPid());
    // No announcement is expected here, so switchTo() would time out. The root window's property
    // tells instead that the second window really became active.
    QVERIFY(XClients::activate(second.winId()));
    QTRY_COMPARE(XClients::activeWindow(), (unsigned long)second.winId());
    QTest::qWait(200);
    QCOMPARE(spy.count(), 1);

    QList<RunningApplication> ours;
    // Collects the matches rather than stopping at the first, so that one entry per window would
    // show up as a size of 2.
    for (const RunningApplication& app : m_workspace->runningApplications()) {
        if (app.pid == QCoreApplication::applicationPid())
            ours << app;
    }
    QCOMPARE(ours.size(), 1);
    const QImage icon = ours.first().icon.pixmap(16, 16).toImage();
    QVERIFY(!icon.isNull());
    QCOMPARE(QColor(icon.pixel(8, 8)), QColor(0, 0, 255));
}

void X11WorkspaceTest::noActiveWindowIsNotAnActivation()
{
    MAKE_FRONT(m_term);
    QSignalSpy spy(m_workspace.get(), &Workspace::applicationActivated);

    XClients::clickDesktop();
    QTRY_COMPARE(XClients::activeWindow(), 0ul);
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
    // With no active window, the last program still counts as frontmost.
    QCOMPARE(m_workspace->frontmostApplication().value_or(RunningApplication{}).pid, m_term.pid);

    // Back to the same program: the session never ended.
    QVERIFY(XClients::activate(m_term.id));
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);

    XClients::clickDesktop();
    QTRY_COMPARE(XClients::activeWindow(), 0ul);
    // A switch to a different program is announced even when the bare desktop came in between.
    QVERIFY(switchTo(m_calc.id, spy));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastActivation(spy).pid, m_calc.pid);
}

void X11WorkspaceTest::xtermIsItsInstalledEntry()
{
    MAKE_FRONT(m_calc);
    QSignalSpy spy(m_workspace.get(), &Workspace::applicationActivated);
    QVERIFY(switchTo(m_term.id, spy));
    const RunningApplication xterm = lastActivation(spy);
    QCOMPARE(xterm.bundleID, QStringLiteral("debian-xterm"));
    QCOMPARE(xterm.name, QStringLiteral("XTerm"));
    QCOMPARE(xterm.pid, m_term.pid);
    QVERIFY(drawsSomething(xterm.icon));
    QCOMPARE(m_workspace->applicationPath(QStringLiteral("debian-xterm")),
             QStringLiteral("/usr/share/applications/debian-xterm.desktop"));
}

void X11WorkspaceTest::userEntryGivesIdAndLocalizedName_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("name");

    const QString chinese = QString::fromUtf8("\xe8\xae\xa1\xe7\xae\x97\xe5\x99\xa8");
    const QString plain = QStringLiteral("Calculator, desk");
    QTest::newRow("zh_CN") << QByteArray("zh_CN.UTF-8") << QByteArray() << chinese;
    // The modifier follows the encoding here, and the locale must still match Name[zh_CN].
    QTest::newRow("zh_CN with modifier")
        << QByteArray("zh_CN.UTF-8@stroke") << QByteArray() << chinese;
    QTest::newRow("zh_TW has no translation") << QByteArray("zh_TW.UTF-8") << QByteArray() << plain;
    QTest::newRow("C") << QByteArray("C") << QByteArray() << plain;
    // en_US comes first in the list and has no Name[en_US] line. The plain name is then taken as
    // the English one, and the search does not go on to zh_CN.
    QTest::newRow("LANGUAGE first")
        << QByteArray("zh_CN.UTF-8") << QByteArray("en_US:zh_CN") << plain;
    QTest::newRow("LANGUAGE ignored under C") << QByteArray("C") << QByteArray("zh_CN") << plain;
}

void X11WorkspaceTest::userEntryGivesIdAndLocalizedName()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, language);
    QFETCH(QString, name);
    // init() has already built the workspace under the C locale, so the name must follow a locale
    // that changes later. An empty language leaves LANGUAGE unset instead of setting it to an
    // empty value.
    qputenv("LC_ALL", locale);
    if (!language.isEmpty())
        qputenv("LANGUAGE", language);

    MAKE_FRONT(m_term);
    QSignalSpy spy(m_workspace.get(), &Workspace::applicationActivated);
    QVERIFY(switchTo(m_calc.id, spy));
    QCOMPARE(lastActivation(spy).bundleID, calcEntryId);
    QCOMPARE(lastActivation(spy).name, name);
    QVERIFY(drawsSomething(lastActivation(spy).icon));

    const std::optional<QString> path = m_workspace->applicationPath(calcEntryId);
    // Also guards the next line: a missing path fails here and returns before the optional is
    // dereferenced.
    QCOMPARE(path, m_dataHome.filePath(QStringLiteral("applications/chronvel-test/calc.desktop")));
    QVERIFY(drawsSomething(m_workspace->iconForFile(*path)));
}

void X11WorkspaceTest::newEntryIsSeenWithoutRestart()
{
    // Asks for the list anew on each call, so QTRY_COMPARE can poll it. A missing process or id
    // gives an empty string.
    const auto editID = [this] {
        for (const RunningApplication& app : m_workspace->runningApplications()) {
            if (app.pid == m_edit.pid)
                return app.bundleID.value_or(QString());
        }
        return QString();
    };
    QCOMPARE(editID(), QStringLiteral("Xedit"));
    QCOMPARE(m_workspace->applicationPath(QStringLiteral("chronvel-edit")), std::nullopt);

    // Directly in applications/, so the id has no directory prefix. xedit keeps running
    // throughout; its window class matches the new entry.
    const QString path = m_dataHome.filePath(QStringLiteral("applications/chronvel-edit.desktop"));
    QFile entry(path);
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=xedit\n"
                "StartupWMClass=Xedit\n");
    entry.close();
    QTRY_COMPARE(editID(), QStringLiteral("chronvel-edit"));
    QCOMPARE(m_workspace->applicationPath(QStringLiteral("chronvel-edit")), path);

    // Checks that removal is noticed too, and puts back the shared state in which xedit has no
    // entry.
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE(editID(), QStringLiteral("Xedit"));
}

void X11WorkspaceTest::runningApplicationsFollowTheClientList()
{
    const auto pids = [this] {
        QList<qint64> pids;
        for (const RunningApplication& app : m_workspace->runningApplications())
            pids << app.pid;
        return pids;
    };
    // The order matters as well as the contents, as the lists are compared element by element
    // below.
    QList<qint64> before = pids();
    for (const qint64 pid : {m_term.pid, m_calc.pid, m_edit.pid})
        QCOMPARE(before.count(pid), 1);

    const XClients::Window extra =
        m_clients.startWindow(QStringLiteral("xterm"), QStringLiteral("chronvelExtra"));
    QVERIFY(extra.id);
    // The newest client comes last in the window manager's list.
    QTRY_COMPARE(pids(), before + QList<qint64>{extra.pid});
    QCOMPARE(m_workspace->runningApplications().last().bundleID, QStringLiteral("debian-xterm"));

    m_clients.kill(extra.process);
    QTRY_COMPARE(pids(), before);
}

void X11WorkspaceTest::showOnAllDesktopsKeepsWindowOnEveryDesktop()
{
    // xprop prints a line such as "_NET_WM_DESKTOP(CARDINAL) = 4294967295"; the part after the
    // equals sign is kept. A failed run or an unset property gives an empty string.
    const auto desktopOf = [](WId window) {
        return XClients::run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), QString::number(window),
                              QStringLiteral("_NET_WM_DESKTOP")})
            .value_or(QString())
            .section(QLatin1Char('='), 1)
            .trimmed();
    };
    const auto viewable = [](unsigned long window) {
        return XClients::run(QStringLiteral("xwininfo"),
                             {QStringLiteral("-id"), QString::number(window)})
            .value_or(QString())
            .contains(QLatin1String("IsViewable"));
    };

    // One window asks once it is mapped, the other before it is.
    QWindow mapped, unmapped;
    mapped.resize(100, 100);
    mapped.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mapped));
    m_workspace->showOnAllDesktops(&mapped);
    unmapped.resize(100, 100);
    // Creates the native window without mapping it, so there is a window to mark before it is
    // shown.
    unmapped.create();
    m_workspace->showOnAllDesktops(&unmapped);
    unmapped.show();
    QVERIFY(QTest::qWaitForWindowExposed(&unmapped));

    // 4294967295 is 0xFFFFFFFF, the value by which the window manager standard marks a window as
    // being on all desktops.
    for (const QWindow* window : {&mapped, &unmapped})
        QTRY_COMPARE(desktopOf(window->winId()), QStringLiteral("4294967295"));
    QVERIFY(XClients::xdotool({QStringLiteral("set_desktop"), QStringLiteral("2")}));
    // The terminal stays on the first desktop, so its disappearance proves that the switch took
    // place. Without this wait the next two checks could pass on the old desktop.
    QTRY_VERIFY(!viewable(m_term.id));
    QVERIFY(viewable(mapped.winId()));
    QVERIFY(viewable(unmapped.winId()));
    // Desktops count from 0. The shared programs live on this one, and later tests need them
    // visible.
    QVERIFY(XClients::xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")}));
    QTRY_VERIFY(viewable(m_term.id));
}

void X11WorkspaceTest::compositingFollowsTheCompositor()
{
    QSignalSpy spy(m_workspace.get(), &Workspace::compositingChanged);
    // The test needs a display on which no compositor is running yet.
    QVERIFY(!m_workspace->isCompositing());

    QProcess* compositor = m_clients.start(QStringLiteral("xcompmgr"), {});
    QTRY_VERIFY(m_workspace->isCompositing());
    // One change gives one signal, carrying the new state; stopping the compositor brings the
    // count to 2.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toBool(), true);

    m_clients.kill(compositor);
    QTRY_VERIFY(!m_workspace->isCompositing());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), false);
}

QTEST_MAIN(X11WorkspaceTest)
#include "tst_X11Workspace.moc"
