#include "ViewRig.h"
#include "menubar/MenuBarController.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

struct Item {
    QString text;
    bool enabled;
    QString shortcut;
    bool operator==(const Item&) const = default;
};

QList<Item> items(const QMenu* menu)
{
    QList<Item> out;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            out.append({"---", false, {}});
        else
            out.append({action->text(), action->isEnabled(),
                        action->shortcut().toString(QKeySequence::PortableText)});
    }
    return out;
}

} // namespace

namespace QTest {
template <> char* toString(const Item& item)
{
    return qstrdup(qPrintable(
        QStringLiteral("[%1|%2|%3]").arg(item.text).arg(item.enabled).arg(item.shortcut)));
}
} // namespace QTest

class MenuBarTest : public QObject {
    Q_OBJECT
private:
    QByteArray m_savedLang;

    struct Rig : ViewRig {
        MenuBarController controller{model, actions, store, focus};

        // n applications, the k-th used k minutes today.
        void useApplications(int n)
        {
            const TimePoint start = StoredTime::startOfDay(clock.now());
            for (int k = 1; k <= n; ++k) {
                AppSession s{std::nullopt,
                             QStringLiteral("app%1").arg(k),
                             QStringLiteral("App %1").arg(k),
                             start + std::chrono::minutes(k),
                             start + std::chrono::minutes(2 * k),
                             60.0 * k};
                store.saveSession(s);
            }
        }
        // Waits for a read of the file (made off the GUI thread) that began
        // after everything the test stored: the menu shows the figures of
        // the last answer. A read asked earlier (by a switch, a pause) may
        // still be on its way and answer first, with the older figures; the
        // answer to a request made after that one arrived is the fresh one.
        void readToday()
        {
            for (int round = 0; round < 2; ++round) {
                QSignalSpy read(&tracker, &AppTracker::todayUsageChanged);
                tracker.refreshToday();
                QVERIFY(read.wait());
            }
        }
    };

private slots:
    void init()
    {
        qputenv("LANG", "en_US.UTF-8");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qunsetenv("LANGUAGE");
    }

    void emptyDay_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << QByteArray("en_US.UTF-8")
                                 << QStringList({"Today  0s", "---", "▶  Resume", "Open Dashboard",
                                                 "---", "Quit Chronvel"});
        QTest::newRow("Chinese") << QByteArray("zh_CN.UTF-8")
                                 << QStringList({"今日  0s", "---", "▶  继续追踪", "打开数据看板",
                                                 "---", "退出 Chronvel"});
    }
    void emptyDay()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QStringList, texts);
        qputenv("LANG", lang);
        Rig rig;
        rig.controller.setup();
        QVERIFY(rig.controller.menu());
        const QList<Item> got = items(rig.controller.menu());
        QStringList gotTexts;
        for (const Item& item : got)
            gotTexts << item.text;
        QCOMPARE(gotTexts, texts);
        QCOMPARE(got[0].enabled, false);
        QCOMPARE(got[2].shortcut, QStringLiteral("Ctrl+P"));
        QCOMPARE(got[3].shortcut, QStringLiteral("Ctrl+O"));
        QCOMPARE(got[5].shortcut, QStringLiteral("Ctrl+Q"));
        QVERIFY(got[2].enabled && got[3].enabled && got[5].enabled);
        auto* header = rig.controller.menu()->findChild<QLabel*>("menuHeader");
        QVERIFY(header);
        QCOMPARE(header->text(), texts.first());
        QVERIFY(header->font().bold());
    }

    void sevenApplicationsShowTheFiveLongest()
    {
        Rig rig;
        rig.useApplications(7);
        rig.readToday(); // the menu shows the tracker's last read of the file
        QPixmap blue(32, 32);
        blue.fill(Qt::blue);
        rig.focus.installedPaths.insert("app6", "/apps/app6.desktop");
        rig.focus.fileIcons.insert("/apps/app6.desktop", QIcon(blue));
        rig.focus.frontmost = FakeFocusSource::app("app1", "App 1");
        rig.controller.setup();
        rig.tracker.startTracking();

        const QList<Item> got = items(rig.controller.menu());
        const QList<Item> expected = {
            {"Today  28m", false, {}}, // 1 + 2 + ... + 7 minutes
            {"---", false, {}},
            {"  App 7   7m", false, {}},
            {"  App 6   6m", false, {}},
            {"  App 5   5m", false, {}},
            {"  App 4   4m", false, {}},
            {"  App 3   3m", false, {}},
            {"---", false, {}},
            {"⏸  Pause", true, "Ctrl+P"},
            {"Open Dashboard", true, "Ctrl+O"},
            {"---", false, {}},
            {"Quit Chronvel", true, "Ctrl+Q"},
        };
        QCOMPARE(got, expected);
        const QList<QAction*> actions = rig.controller.menu()->actions();
        // Every row has an icon: its own, or our generic one when none is known.
        const QImage installed = actions[3]->icon().pixmap(16, 16).toImage();
        const QImage unknown = actions[2]->icon().pixmap(16, 16).toImage();
        QCOMPARE(actions[3]->icon().availableSizes(), QList<QSize>({QSize(16, 16)}));
        QCOMPARE(installed.pixelColor(8, 8), QColor(Qt::blue));
        QVERIFY(!unknown.isNull());
        QCOMPARE(unknown,
                 FocusSource::genericApplicationIcon().pixmap(16, 16).toImage().convertToFormat(
                     unknown.format()));
    }

    void toggleAndTrackingChangesRebuild()
    {
        Rig rig;
        rig.focus.frontmost = FakeFocusSource::app("app1", "App 1");
        rig.controller.setup();
        // The toggle is the fourth item from the end, whatever rows come before it.
        auto toggle = [&] { return rig.controller.menu()->actions().end()[-4]; };
        auto toggleText = [&] { return toggle()->text(); };
        QCOMPARE(toggleText(), QStringLiteral("▶  Resume"));

        // Switched on elsewhere (the orb's panel): the menu follows at once.
        rig.tracker.startTracking();
        QCOMPARE(toggleText(), QStringLiteral("⏸  Pause"));

        rig.clock.advance(5);
        toggle()->trigger();
        QTRY_VERIFY(!rig.tracker.isTracking());
        QTRY_COMPARE(toggleText(), QStringLiteral("▶  Resume"));
        // The stopped session shows up in the rebuilt menu.
        QCOMPARE(rig.controller.menu()->actions()[0]->text(), QStringLiteral("Today  5s"));

        toggle()->trigger();
        QTRY_VERIFY(rig.tracker.isTracking());
        QCOMPARE(toggleText(), QStringLiteral("⏸  Pause"));
    }

    // The figures are those of the moment the menu opens; the minute's
    // rebuild, a switch of tracking elsewhere and the menu's own toggle
    // rebuild a closed menu, and never touch an open one.
    void builtOnShowNeverChangedWhileOpen_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("open");
        for (const char* trigger : {"rebuild timer", "trackingChanged", "toggle"}) {
            QTest::addRow("%s, menu closed", trigger) << QString::fromLatin1(trigger) << false;
            QTest::addRow("%s, menu open", trigger) << QString::fromLatin1(trigger) << true;
        }
    }
    void builtOnShowNeverChangedWhileOpen()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, open);
        Rig rig;
        rig.focus.frontmost = FakeFocusSource::app("app1", "App 1");
        rig.controller.setup();
        rig.tracker.startTracking();
        rig.clock.advance(30); // App 1's session runs, not stored yet: it counts as it stands
        QMenu* menu = rig.controller.menu();
        auto header = [&] { return menu->actions().first()->text(); };
        auto toggle = [&] { return menu->actions().end()[-4]; };

        if (open) {
            menu->popup(QPoint(20, 20));
            QTRY_VERIFY(menu->isVisible());
        }
        // Opened, it counts the open session; closed, it is as built at the start.
        QCOMPARE(header(), open ? QStringLiteral("Today  30s") : QStringLiteral("Today  0s"));
        const QList<QAction*> shown = menu->actions();
        // Meanwhile the day moves on: a session is stored.
        rig.saveToday("app2", "App 2", 5);

        bool tracking = true;
        if (trigger == "rebuild timer") {
            auto* timer = rig.controller.findChild<QTimer*>(QStringLiteral("menuRefresh"));
            QVERIFY(timer);
            timer->start(1);
            QTest::qWait(30);
        } else if (trigger == "trackingChanged") {
            rig.tracker.stopTracking(); // from the detail panel, say
            tracking = false;
        } else if (open) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(toggle()).center());
            tracking = false;
        } else {
            toggle()->trigger();
            tracking = false;
        }
        QTRY_COMPARE(rig.tracker.isTracking(), tracking);
        QCoreApplication::processEvents();

        if (open && trigger != "toggle") {
            // Still open, the same items, the figures of the opening.
            QVERIFY(menu->isVisible());
            QCOMPARE(menu->actions(), shown);
            QCOMPARE(header(), QStringLiteral("Today  30s"));
            QCOMPARE(toggle()->text(), QStringLiteral("⏸  Pause"));
            menu->hide();
        }
        QTRY_VERIFY(!menu->isVisible());
        // Closed, it reads the figures of now; opening it again too.
        // The open session counts at its length, stored or not: 30 s + 5 s.
        const QString total = QStringLiteral("Today  35s");
        const QString toggleText =
            tracking ? QStringLiteral("⏸  Pause") : QStringLiteral("▶  Resume");
        QTRY_COMPARE(header(), total);
        QCOMPARE(toggle()->text(), toggleText);
        rig.saveToday("app3", "App 3", 60);
        rig.readToday();
        menu->popup(QPoint(20, 20));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(header(), QStringLiteral("Today  1m"));
        QCOMPARE(menu->actions()[2]->text(), QStringLiteral("  App 3   1m"));
        QCOMPARE(rig.controller.menu(), menu);
        QCOMPARE(rig.controller.statusItem()->contextMenu(), menu);
        menu->hide();
    }

    void ampersandsInNamesAreShownAsWritten()
    {
        Rig rig;
        rig.saveToday("att", "AT&T", 5);
        rig.saveToday("rnd", "R&&D && more", 4);
        rig.readToday();
        rig.controller.setup();
        const QList<QAction*> actions = rig.controller.menu()->actions();
        const QStringList rows = {actions[2]->text(), actions[3]->text()};
        QCOMPARE(rows, QStringList({"  AT&&T   5s", "  R&&&&D &&&& more   4s"}));
        for (const QString& row : rows)
            QVERIFY2(QKeySequence::mnemonic(row).isEmpty(), qPrintable(row));
    }

    // The header is a section title: bold, at the rows' size or one step
    // larger, not a headline.
    void headerIsBoldAtTheMenusSize()
    {
        Rig rig;
        rig.controller.setup();
        QMenu* menu = rig.controller.menu();
        auto* header = menu->findChild<QLabel*>("menuHeader");
        QVERIFY(header);
        QVERIFY(header->font().bold());
        const int rows = QFontInfo(menu->font()).pixelSize();
        const int title = QFontInfo(header->font()).pixelSize();
        QVERIFY2(title >= rows && title <= rows + 2,
                 qPrintable(QStringLiteral("header %1 px, rows %2 px").arg(title).arg(rows)));
    }

    void limitationIsSaidUnderTheHeader()
    {
        Rig rig;
        rig.controller.setup();
        QVERIFY(!rig.controller.menu()->findChild<QLabel*>("menuStatus"));
        rig.focus.setLimitation(QStringLiteral("Cannot see the active window on this desktop"));
        auto* status = rig.controller.menu()->findChild<QLabel*>("menuStatus");
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("Cannot see the active window on this desktop"));
        QCOMPARE(rig.controller.menu()->actions()[1]->text(), status->text());
        rig.focus.setLimitation({});
        QVERIFY(!rig.controller.menu()->findChild<QLabel*>("menuStatus"));
    }

    // The glyph is drawn in the text colour of the palette of the moment.
    void trayGlyphFollowsThePalette()
    {
        const QPalette original = QGuiApplication::palette();
        auto inkLightness = [](const QIcon& icon) {
            const QImage image = icon.pixmap(32, 32).toImage();
            qint64 sum = 0, count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const QColor c = image.pixelColor(x, y); c.alpha() == 255) {
                        sum += c.lightness();
                        ++count;
                    }
            return count ? sum / count : -1;
        };
        QPalette light = original;
        light.setColor(QPalette::WindowText, Qt::black);
        QApplication::setPalette(light);
        Rig rig;
        rig.controller.setup();
        QVERIFY(inkLightness(rig.controller.statusItem()->icon()) < 60);
        QPalette dark = original;
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        QApplication::setPalette(dark);
        QVERIFY(inkLightness(rig.controller.statusItem()->icon()) > 200);
        QApplication::setPalette(original);
    }

    void languageIsReadAtEachBuild()
    {
        Rig rig;
        rig.controller.setup();
        QCOMPARE(rig.controller.menu()->actions()[0]->text(), QStringLiteral("Today  0s"));
        qputenv("LANG", "zh_CN.UTF-8");
        QCOMPARE(rig.controller.menu()->actions()[0]->text(), QStringLiteral("Today  0s"));
        rig.controller.buildMenu();
        QCOMPARE(rig.controller.menu()->actions()[0]->text(), QStringLiteral("今日  0s"));
    }

    void dashboardAndQuit()
    {
        Rig rig;
        rig.controller.setup();
        QSignalSpy quit(rig.actions.quit(), &QAction::triggered);
        rig.controller.menu()->actions()[3]->trigger();
        QCOMPARE(rig.focus.openedURLs, QList<QUrl>({QUrl("http://127.0.0.1:1012/dashboard")}));
        rig.controller.menu()->actions().last()->trigger();
        QCOMPARE(quit.count(), 1);
    }

    void aStoreThatCannotWriteSaysSoUnderTheHeader()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("data.db"))); // a directory where the file should be
        FakeFocusSource focus;
        DataStore store(dir.filePath("data.db"));
        AppTracker tracker(focus, store);
        TodayParts today(tracker, store, focus);
        MenuBarController controller(today.model, today.actions, store, focus);
        controller.setup();
        // The writer finds the trouble on its own thread; the menu is built
        // again when it says so.
        QTRY_VERIFY(controller.menu()->findChild<QAction*>("savingProblem"));
        const auto* warning = controller.menu()->findChild<QAction*>("savingProblem");
        QVERIFY2(warning->text().startsWith("Not saving: "), qPrintable(warning->text()));
        QVERIFY(warning->text().contains(store.savingProblem()));
        QVERIFY(!warning->isEnabled());
        QCOMPARE(controller.menu()->actions().indexOf(warning), 1); // right under the header

        Rig healthy;
        healthy.controller.setup();
        QVERIFY(!healthy.controller.menu()->findChild<QAction*>("savingProblem"));
    }

    // A long name is shortened with "…" as in the panel, so it cannot stretch
    // the menu; a short one stays whole.
    void longNamesAreShortened()
    {
        Rig rig;
        const QString longName = QString("A very long application name ").repeated(3).left(75);
        rig.saveToday("long", longName, 120);
        rig.saveToday("short", "Files", 60);
        rig.readToday();
        rig.controller.setup();
        QMenu* menu = rig.controller.menu();
        const QList<QAction*> actions = menu->actions();
        const QString longRow = actions[2]->text();
        QVERIFY2(longRow.contains(QStringLiteral("…")) && longRow.contains("A very long"),
                 qPrintable(longRow));
        QVERIFY(longRow.endsWith("2m"));
        QCOMPARE(actions[3]->text(), QStringLiteral("  Files   1m"));
        const int width = menu->sizeHint().width();
        // The whole name made it 615 px wide.
        QVERIFY2(width <= 400, qPrintable(QString::number(width)));
    }

    // Notes from elsewhere (a limit's time left, why copies for other
    // devices are not written) are read at each build.
    void notesFromElsewhereAreShown()
    {
        Rig rig;
        rig.saveToday("limited", "Games", 120);
        rig.saveToday("free", "Files", 60);
        rig.readToday();
        QString copies = QStringLiteral("the devices folder /x does not exist");
        rig.controller.setRowNote([](const QString& id) -> std::optional<QString> {
            if (id == QLatin1String("limited"))
                return QStringLiteral("over by 1m");
            return std::nullopt;
        });
        rig.controller.setStatusLines(
            [&copies] { return copies.isEmpty() ? QStringList() : QStringList{copies}; });
        rig.controller.setup();
        QList<QAction*> actions = rig.controller.menu()->actions();
        QCOMPARE(actions[1]->text(), copies);
        QCOMPARE(actions[3]->text(), QStringLiteral("  Games   2m  · over by 1m"));
        QCOMPARE(actions[4]->text(), QStringLiteral("  Files   1m"));
        copies.clear();
        rig.controller.buildMenu();
        actions = rig.controller.menu()->actions();
        QVERIFY(!rig.controller.menu()->findChild<QLabel*>("menuStatus"));
    }

    void trayIconExistsWithoutATrayHost()
    {
        Rig rig;
        rig.controller.setup();
        QVERIFY(rig.controller.statusItem());
        QVERIFY(!rig.controller.statusItem()->icon().isNull());
        QCOMPARE(rig.controller.statusItem()->toolTip(), QStringLiteral("Chronvel"));
        QCOMPARE(rig.controller.statusItem()->contextMenu(), rig.controller.menu());
    }
};

QTEST_MAIN(MenuBarTest)
#include "tst_menubar.moc"
