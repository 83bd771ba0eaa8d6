// What a Wayland compositor's window identity becomes: sway's app_id, or
// KWin's desktop file name, resource class and program, against a small set
// of installed desktop entries. No compositor needed.
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/wayland/AppIdResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Feeds a table of window identities to an AppIdResolver and compares the bundleID and name that
// come out. initTestCase writes three desktop entries into a temporary directory and points the
// XDG variables there; this has to precede the first row, because resolvesTheWindowsIdentity
// builds its DesktopEntryIndex from that environment. Each row sets its own locale and gets a new
// index and resolver, so rows share only the entries on disk.
class AppIdResolverTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void resolvesTheWindowsIdentity_data();
    void resolvesTheWindowsIdentity();

private:
    void write(const QString& name, const QByteArray& text);
    QTemporaryDir m_dir;
};

// A failed QVERIFY leaves only this helper: the failure is recorded, but initTestCase goes on to
// the next entry. The text reaches the disk when file goes out of scope and closes.
void AppIdResolverTest::write(const QString& name, const QByteArray& text)
{
    const QString path = m_dir.filePath(QStringLiteral("data/applications/") + name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void AppIdResolverTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    // Nothing creates this directory, so the search finds no system-wide entries beside the ones
    // written here.
    qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("none")).toLocal8Bit());
    write(QStringLiteral("org.example.Editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\nName[zh_CN]=编辑器\nExec=editor\n");
    write(QStringLiteral("chronvel-viewer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %u\n"
          "StartupWMClass=ViewerWindow\n");
    // A program that exists: entries are matched by the file they start.
    write(QStringLiteral("chronvel-sleeper.desktop"),
          "[Desktop Entry]\nType=Application\nName=Sleeper\nExec=sleep 5\n");
}

void AppIdResolverTest::resolvesTheWindowsIdentity_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("desktopId");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("bundleID"); // "-" for none
    QTest::addColumn<QString>("name");     // "-" for none

    // Values are streamed in the order of the addColumn calls above; QTestData stores a const
    // char* as a QString, which matches the column type.
    const auto row = [](const char* tag, const char* appId, const char* desktopId,
                        const char* executable, const char* locale, const char* bundleID,
                        const QString& name) {
        QTest::newRow(tag) << appId << desktopId << executable << locale << bundleID << name;
    };
    // sway: the app_id alone.
    row("app_id is the entry's id", "org.example.Editor", "", "", "C", "org.example.Editor",
        "Editor");
    row("localized name", "org.example.Editor", "", "", "zh_CN.UTF-8", "org.example.Editor",
        QStringLiteral("编辑器"));
    row("app_id is the StartupWMClass", "ViewerWindow", "", "", "C", "chronvel-viewer", "Viewer");
    row("app_id with the .desktop suffix", "org.example.Editor.desktop", "", "", "C",
        "org.example.Editor", "Editor");
    row("nothing installed: the app_id", "foot-scratch", "", "", "C", "foot-scratch",
        "foot-scratch");
    row("nothing known", "", "", "", "C", "-", "-");
    // KWin: the desktop file name first, then the class, then the program.
    row("desktop file name before the class", "ViewerWindow", "org.example.Editor.desktop", "", "C",
        "org.example.Editor", "Editor");
    // A desktop file name without an entry does not win over a class that has one: org.gone.App is
    // passed over and ViewerWindow leads to chronvel-viewer.
    row("desktop file name of nothing installed, the class", "ViewerWindow", "org.gone.App", "",
        "C", "chronvel-viewer", "Viewer");
    // The canonical path follows symlinks, as /bin often is one. The temporary behind qPrintable
    // lives until row() returns.
    row("the program behind the window", "unknown-class", "",
        qPrintable(QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath()), "C",
        "chronvel-sleeper", "Sleeper");
    // With no class or program to fall back on, the name itself is the answer, less its .desktop
    // suffix.
    row("only a desktop file name of nothing installed", "", "org.gone.App.desktop", "", "C",
        "org.gone.App", "org.gone.App");
}

void AppIdResolverTest::resolvesTheWindowsIdentity()
{
    QFETCH(QString, appId);
    QFETCH(QString, desktopId);
    QFETCH(QString, executable);
    QFETCH(QString, locale);
    QFETCH(QString, bundleID);
    QFETCH(QString, name);
    // Set before the index and resolver exist, and by every row, so a Chinese locale cannot leak
    // into the next one.
    qputenv("LC_ALL", locale.toLatin1());
    DesktopEntryIndex index;
    AppIdResolver resolver(index);
    const RunningApplication app = resolver.application(appId, desktopId, executable);
    // An unset optional becomes "-", so a value that is set but empty would fail the "nothing
    // known" row.
    QCOMPARE(app.bundleID.value_or(QStringLiteral("-")), bundleID);
    QCOMPARE(app.name.value_or(QStringLiteral("-")), name);
}

QTEST_MAIN(AppIdResolverTest)
#include "tst_app_id_resolver.moc"
