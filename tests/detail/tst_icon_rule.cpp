#include "DetailFixture.h"
#include "detail/AppIconView.h"
#include "detail/AppRow.h"
#include "detail/OrbDetailView.h"
#include "detail/TodaySection.h"
#include "menubar/MenuBarController.h"
#include "orb/FloatingOrbView.h"
#include "platform/IconLookup.h"

#include <QMenu>
#include <QTest>

namespace {

// What a view shows, told apart by colour: the test's icons are solid.
QString kind(const QIcon& icon)
{
    if (icon.isNull())
        return QStringLiteral("none");
    // The menu draws each icon again at 16 px, so pictures are compared.
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image == FocusSource::genericApplicationIcon().pixmap(16, 16).toImage().convertToFormat(
                     QImage::Format_ARGB32))
        return QStringLiteral("generic");
    const QColor c = image.pixelColor(8, 8);
    if (c == QColor(Qt::red))
        return QStringLiteral("window");
    if (c == QColor(Qt::blue))
        return QStringLiteral("entry");
    if (c == QColor(Qt::green))
        return QStringLiteral("pixmap");
    return c.name();
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// One rule gives an application's icon, and the orb, the detail panel's
// current application, its list and the tray menu all show what it gives:
// the running window's icon, else the installed entry's (through the theme,
// else a loose pixmap named by its Icon key), else our generic sign; nothing
// only when nothing is tracked.
class TestIconRule : public QObject {
    Q_OBJECT
private slots:
    void oneRuleEverywhere_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("running"); // per running app: 0 no icon, 1 icon, 2 no id
        QTest::addColumn<QString>("installed");  // "", "entry" (themed) or "pixmap"
        QTest::addColumn<QString>("expected");
        QTest::newRow("window icon first") << "app" << QList<int>{1} << "entry"
                                           << "window";
        QTest::newRow("window without icon: entry icon") << "app" << QList<int>{0} << "entry"
                                                         << "entry";
        QTest::newRow("only the first running match counts") << "app" << QList<int>{0, 1} << "entry"
                                                             << "entry";
        QTest::newRow("an application without identity never matches")
            << "app" << QList<int>{2} << "entry"
            << "entry";
        QTest::newRow("installed, not running") << "app" << QList<int>{} << "entry"
                                                << "entry";
        QTest::newRow("no themed icon: Debian pixmap") << "app" << QList<int>{0} << "pixmap"
                                                       << "pixmap";
        QTest::newRow("nothing known") << "app" << QList<int>{0} << ""
                                       << "generic";
        QTest::newRow("nothing tracked") << "" << QList<int>{} << ""
                                         << "none";
    }
    void oneRuleEverywhere()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, running);
        QFETCH(QString, installed);
        QFETCH(QString, expected);
        DetailFixture f;
        QTemporaryDir data;
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
        for (int k : running) {
            RunningApplication app{QStringLiteral("App"), query, QIcon(), 1, {}};
            if (k != 0)
                app.icon = solidIcon(Qt::red);
            if (k == 2)
                app.bundleID.reset();
            f.focus.running.append(app);
        }
        if (installed == "entry") {
            f.install(query, Qt::blue);
        } else if (installed == "pixmap") {
            // An entry whose Icon key the theme does not know; the package put
            // the picture among the loose pixmaps, Debian style.
            const QString entry = data.filePath("applications/app.desktop");
            write(entry, "[Desktop Entry]\nType=Application\nName=App\nExec=app\n"
                         "Icon=chronvel-test-app\n");
            QByteArray xpm = "/* XPM */\nstatic char *p[] = {\"48 48 1 1\", \". c #00FF00\"";
            for (int row = 0; row < 48; ++row)
                xpm += ",\n\"" + QByteArray(48, '.') + "\"";
            write(data.filePath("pixmaps/chronvel-test-app_48x48.xpm"), xpm + "};\n");
            f.focus.installedPaths.insert(query, entry);
        }

        QCOMPARE(kind(f.focus.applicationIcon(query)), expected);

        // The orb and the current application follow the tracker.
        f.focus.frontmost = RunningApplication{QStringLiteral("App"), query, QIcon(), 1, {}};
        f.tracker.startTracking();
        QCOMPARE(f.tracker.currentBundleID(), query);
        FloatingOrbView orb(f.tracker, f.focus);
        QCOMPARE(kind(orb.icon()), expected);
        OrbDetailView detail(f.tracker, f.store, f.focus);
        detail.show();
        auto* current = detail.findChild<AppIconView*>();
        QVERIFY(current);
        QCOMPARE(kind(current->icon()), expected);

        // Today's list and the tray menu.
        f.saveToday(query, "App", 30);
        TodaySection section(f.focus);
        section.setUsage(f.store.todayUsage());
        QCOMPARE(section.rows().size(), 1);
        QCOMPARE(kind(section.rows().at(0)->icon()), expected);
        // The menu shows the tracker's last read of the file.
        f.tracker.refreshToday();
        QTRY_COMPARE(f.tracker.todayUsage().size(), 1);
        MenuBarController menu(f.tracker, f.store, f.focus);
        menu.setup();
        QCOMPARE(kind(menu.menu()->actions().at(2)->icon()), expected);
        qunsetenv("XDG_DATA_DIRS");
    }

    void pixmapDirectoriesFollowTheDataDirectories()
    {
        qputenv("XDG_DATA_DIRS", "/opt/a:/opt/b/");
        QCOMPARE(IconLookup::pixmapDirectories(),
                 QStringList({"/opt/a/pixmaps", "/opt/b/pixmaps", "/usr/share/pixmaps"}));
        qputenv("XDG_DATA_DIRS", "/usr/share");
        QCOMPARE(IconLookup::pixmapDirectories(), QStringList({"/usr/share/pixmaps"}));
        qunsetenv("XDG_DATA_DIRS");
    }
};

QTEST_MAIN(TestIconRule)
#include "tst_icon_rule.moc"
