// The GNOME backend's own decisions, without a Shell: which application a
// focus report names, and what the user is told while the extension does
// not run.
#include "platform/SessionType.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/gnome/GnomeApplicationResolver.h"
#include "platform/gnome/ShellExtensionStatus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The resolver and limitation tests share one temporary tree, in which home and system play the
// user's and the system-wide XDG data directories. initTestCase fills it with two desktop entries,
// and the limitation test adds and removes the extension's metadata there.
class GnomeBackendTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void resolvesTheShellsReport_data();
    void resolvesTheShellsReport();
    void limitationSaysWhatToDo_data();
    void limitationSaysWhatToDo();
    void choosesGnomeOnlyOnWayland_data();
    void choosesGnomeOnlyOnWayland();

private:
    void write(const QString& path, const QByteArray& text);
    QTemporaryDir m_dir;
};

// Returns void because QVERIFY leaves by a plain return. A failure here marks the running test as
// failed, but its caller carries on.
void GnomeBackendTest::write(const QString& path, const QByteArray& text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void GnomeBackendTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points both XDG roots into the temporary tree before an index is built, so that applications
    // installed on the machine cannot change what a row resolves to.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("system")).toLocal8Bit());
    // Alpha's window class differs from its file name, so a match on AlphaWindow can only come
    // through StartupWMClass.
    write(m_dir.filePath(QStringLiteral("home/applications/chronvel-alpha.desktop")),
          "[Desktop Entry]\nType=Application\nName=Alpha\nName[zh_CN]=阿尔法\n"
          "Exec=alpha\nStartupWMClass=AlphaWindow\n");
    // Beta has no StartupWMClass, so a window class can lead to it only by equalling its id.
    write(m_dir.filePath(QStringLiteral("home/applications/org.example.Beta.desktop")),
          "[Desktop Entry]\nType=Application\nName=Beta\nExec=beta\n");
}

void GnomeBackendTest::resolvesTheShellsReport_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("wmClass");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("bundleID"); // "-" for none
    QTest::addColumn<QString>("name");     // "-" for none

    // No entry knows the class beta-window, so the result has to come from the desktop id, with
    // its .desktop ending taken off.
    QTest::newRow("the Shell's desktop id") << "org.example.Beta.desktop"
                                            << "beta-window"
                                            << "C"
                                            << "org.example.Beta"
                                            << "Beta";
    QTest::newRow("localized name") << "chronvel-alpha.desktop"
                                    << "x"
                                    << "zh_CN.UTF-8"
                                    << "chronvel-alpha"
                                    << "阿尔法";
    // An id such as window:3 names no desktop entry, which leaves the window class to decide.
    QTest::newRow("unplaced window, StartupWMClass") << "window:3"
                                                     << "AlphaWindow"
                                                     << "C"
                                                     << "chronvel-alpha"
                                                     << "Alpha";
    // The result carries the id as the entry's file spells it, not in the capitals of the class.
    QTest::newRow("unplaced window, class is the id, any case") << "window:4"
                                                                << "ORG.EXAMPLE.BETA"
                                                                << "C"
                                                                << "org.example.Beta"
                                                                << "Beta";
    // A desktop id without an entry must not be reported as it stands: the class is tried next and
    // finds Alpha.
    QTest::newRow("id of an entry that is gone") << "org.gone.App.desktop"
                                                 << "AlphaWindow"
                                                 << "C"
                                                 << "chronvel-alpha"
                                                 << "Alpha";
    // With no entry for id or class, the class itself serves as both bundle id and name.
    QTest::newRow("nothing installed: the class") << "window:5"
                                                  << "foot-scratch"
                                                  << "C"
                                                  << "foot-scratch"
                                                  << "foot-scratch";
    QTest::newRow("nothing known") << ""
                                   << ""
                                   << "C"
                                   << "-"
                                   << "-";
}

void GnomeBackendTest::resolvesTheShellsReport()
{
    QFETCH(QString, appId);
    QFETCH(QString, wmClass);
    QFETCH(QString, locale);
    QFETCH(QString, bundleID);
    QFETCH(QString, name);
    // Set before the index and the resolver are made, so that whichever of them reads the locale
    // sees this row's.
    qputenv("LC_ALL", locale.toLatin1());
    DesktopEntryIndex index;
    GnomeApplicationResolver resolver(index);
    // The pid and the title match no entry; the pid has to come through unchanged.
    const RunningApplication app = resolver.application({appId, wmClass, 42, QStringLiteral("t")});
    QCOMPARE(app.pid, 42);
    // The dash stands for an unset optional. An optional holding an empty string would fail the
    // "nothing known" row, since an empty string is not a dash.
    QCOMPARE(app.bundleID.value_or(QStringLiteral("-")), bundleID);
    QCOMPARE(app.name.value_or(QStringLiteral("-")), name);
}

void GnomeBackendTest::limitationSaysWhatToDo_data()
{
    QTest::addColumn<QString>("installedUnder"); // data dir holding the extension, or empty
    QTest::addColumn<QString>("locale");
    QTest::addColumn<ShellExtensionStatus::State>("state");
    QTest::addColumn<QStringList>("says");

    // The same command is expected in the English and the Chinese text: only the words around it
    // are translated.
    const QString command = QStringLiteral("gnome-extensions enable chronvel-focus@chronvel.com");
    QTest::newRow("for this user, not enabled")
        << "home"
        << "C" << ShellExtensionStatus::State::NotEnabled
        << QStringList{QStringLiteral("not enabled"), command, QStringLiteral("log out")};
    QTest::newRow("system-wide, not enabled")
        << "system"
        << "C" << ShellExtensionStatus::State::NotEnabled
        << QStringList{QStringLiteral("not enabled"), command, QStringLiteral("Wayland")};
    QTest::newRow("not enabled, Chinese")
        << "system"
        << "zh_CN.UTF-8" << ShellExtensionStatus::State::NotEnabled
        << QStringList{QStringLiteral("未启用"), command, QStringLiteral("重新登录")};
    // An empty directory name means that no metadata is written under either root.
    QTest::newRow("not installed") << ""
                                   << "C" << ShellExtensionStatus::State::NotInstalled
                                   << QStringList{QStringLiteral("not installed")};
    QTest::newRow("not installed, Chinese")
        << ""
        << "zh_CN.UTF-8" << ShellExtensionStatus::State::NotInstalled
        << QStringList{QStringLiteral("未安装")};
}

void GnomeBackendTest::limitationSaysWhatToDo()
{
    QFETCH(QString, installedUnder);
    QFETCH(QString, locale);
    QFETCH(ShellExtensionStatus::State, state);
    QFETCH(QStringList, says);
    const QString extensions = QStringLiteral("gnome-shell/extensions/chronvel-focus@chronvel.com");
    // The rows share the tree, so what an earlier row installed is removed from both roots first.
    // removeRecursively also returns true for a directory that does not exist, so the first row
    // passes here too.
    for (const char* root : {"home", "system"})
        QVERIFY(QDir(m_dir.filePath(QLatin1String(root) + u'/' + extensions)).removeRecursively());
    // An empty JSON object is enough for these rows: the file's presence under a data root
    // separates not enabled from not installed.
    if (!installedUnder.isEmpty())
        write(m_dir.filePath(installedUnder + u'/' + extensions + QStringLiteral("/metadata.json")),
              "{}");
    // Set before the status object is made, so that its text comes in this row's language.
    qputenv("LC_ALL", locale.toLatin1());

    // A connection to no bus: the extension's name has no owner.
    const ShellExtensionStatus status(QDBusConnection(QStringLiteral("no bus")));
    QCOMPARE(status.state(), state);
    const QString text = status.limitation();
    for (const QString& part : says)
        QVERIFY2(text.contains(part), qPrintable(text));
    // The other language's words never leak in.
    const bool chinese = locale.startsWith(QLatin1String("zh"));
    // Checks both directions: English text must contain these words and Chinese text must not.
    QCOMPARE(text.contains(QStringLiteral("Shell extension")), !chinese);
}

void GnomeBackendTest::choosesGnomeOnlyOnWayland_data()
{
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("gnome");

    QTest::newRow("GNOME on Wayland") << "wayland"
                                      << "wayland-0"
                                      << "GNOME" << true;
    QTest::newRow("Ubuntu's GNOME") << "wayland"
                                    << "wayland-0"
                                    << "ubuntu:GNOME" << true;
    // WAYLAND_DISPLAY is empty here, so the session type alone has to be enough; the next row
    // turns this round.
    QTest::newRow("GNOME Classic") << "wayland"
                                   << ""
                                   << "GNOME-Classic:GNOME" << true;
    QTest::newRow("a Wayland display, no session type") << ""
                                                        << "wayland-1"
                                                        << "GNOME" << true;
    // There the window manager publishes the active window: X11 it is.
    QTest::newRow("GNOME on X11") << "x11"
                                  << ""
                                  << "GNOME" << false;
    QTest::newRow("KDE on Wayland") << "wayland"
                                    << "wayland-0"
                                    << "KDE" << false;
    // XDG_CURRENT_DESKTOP is a list separated by colons, and a whole entry has to match:
    // "ubuntu:GNOME" counts, while "GNOMEish" merely begins with the word.
    QTest::newRow("a desktop that only sounds like it") << "wayland"
                                                        << "wayland-0"
                                                        << "GNOMEish" << false;
}

void GnomeBackendTest::choosesGnomeOnlyOnWayland()
{
    QFETCH(QString, sessionType);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, desktop);
    QFETCH(bool, gnome);
    // The one decision the program takes (BackendChoice) reads this.
    QProcessEnvironment environment;
    // The environment is built by hand, so the session the test runs in has no influence. An empty
    // column becomes a variable set to an empty string, not a missing one.
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), sessionType);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    QCOMPARE(sessionTypeFrom(environment) == SessionType::Gnome, gnome);
}

QTEST_MAIN(GnomeBackendTest)
#include "tst_gnome_backend.moc"
