// The tray menu as it is put on the session bus for a desktop without a
// tray: what the other side reads, and the actions it hands back.
#include "TrackerRig.h"
#include "menubar/MenuBarController.h"
#include "menubar/MenuExport.h"

#include <QApplication>
#include <QtTest>

namespace {

using Items = QList<ExportedMenuItem>;

ExportedMenuItem item(const char* kind, const char* id, const QString& text, const char* icon = "")
{
    return {QString::fromLatin1(kind), QString::fromLatin1(id), text, QString::fromLatin1(icon)};
}

const ExportedMenuItem separator = item("separator", "", {});

} // namespace

namespace QTest {
template <> char* toString(const ExportedMenuItem& item)
{
    return qstrdup(
        qPrintable(QStringLiteral("[%1|%2|%3|%4]").arg(item.kind, item.id, item.text, item.icon)));
}
} // namespace QTest

class MenuExportTest : public QObject {
    Q_OBJECT
private:
    struct Rig : TrackerRig {
        MenuBarController controller{tracker, store, focus};
        // Not on a bus: the slots are what the bus would call.
        MenuExport exported{controller, QDBusConnection(QStringLiteral("none"))};
    };

private slots:
    void init()
    {
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qunsetenv("LANGUAGE");
    }

    // The tray's items, in its order and language, read afresh at each call,
    // with the text as shown ("&" not doubled) and each row's application.
    void itemsAreTheTrayMenus_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("used");
        QTest::addColumn<Items>("expected");
        QTest::newRow("empty day, English")
            << QByteArray("en_US.UTF-8") << false
            << Items{item("title", "", QStringLiteral("Today  0s")),
                     separator,
                     item("action", "toggle", QStringLiteral("▶  Resume")),
                     item("action", "dashboard", QStringLiteral("Open Dashboard")),
                     separator,
                     item("action", "quit", QStringLiteral("Quit Chronvel"))};
        QTest::newRow("a used day, Chinese")
            << QByteArray("zh_CN.UTF-8") << true
            << Items{item("title", "", QStringLiteral("今日  9s")),
                     separator,
                     item("row", "", QStringLiteral("  AT&T   5s"), "att"),
                     item("row", "", QStringLiteral("  R&&D   4s"), "rnd"),
                     separator,
                     item("action", "toggle", QStringLiteral("▶  继续追踪")),
                     item("action", "dashboard", QStringLiteral("打开数据看板")),
                     separator,
                     item("action", "quit", QStringLiteral("退出 Chronvel"))};
    }
    void itemsAreTheTrayMenus()
    {
        QFETCH(QByteArray, lang);
        QFETCH(bool, used);
        QFETCH(Items, expected);
        qputenv("LANG", lang);
        Rig rig;
        rig.controller.setup();
        if (used) {
            rig.saveToday("att", "AT&T", 5);
            rig.saveToday("rnd", "R&&D", 4);
        }
        QTRY_COMPARE(rig.exported.GetItems(), expected);
    }

    // The store's problems and the desktop's limitation are plain lines
    // under the title.
    void statusLinesArePlainLines()
    {
        qputenv("LANG", "en_US.UTF-8");
        Rig rig;
        rig.focus.setLimitation(QStringLiteral("Cannot see the active window."));
        rig.controller.setup();
        const Items items = rig.exported.GetItems();
        QVERIFY(items.size() > 2);
        QCOMPARE(items[1], item("line", "", QStringLiteral("Cannot see the active window.")));
    }

    // Activate() chooses the named action, as a click would; names of
    // anything else (a row, nothing) are ignored.
    void activateChoosesTheNamedAction()
    {
        qputenv("LANG", "en_US.UTF-8");
        Rig rig;
        rig.focus.frontmost = FakeFocusSource::app("app1", "App 1");
        rig.controller.setup();
        rig.tracker.startTracking();
        QSignalSpy quit(&rig.controller, &MenuBarController::quitRequested);

        for (const QString& ignored :
             {QString(), QStringLiteral("nothing"), QStringLiteral("quit ")})
            rig.exported.Activate(ignored);
        QTest::qWait(50);
        QVERIFY(rig.tracker.isTracking());
        QCOMPARE(quit.size(), 0);

        rig.clock.advance(5);
        rig.exported.Activate(QStringLiteral("toggle"));
        QTRY_VERIFY(!rig.tracker.isTracking());
        QCOMPARE(rig.exported.GetItems().at(2),
                 item("row", "", QStringLiteral("  App 1   5s"), "app1"));
        rig.exported.Activate(QStringLiteral("toggle"));
        QTRY_VERIFY(rig.tracker.isTracking());
        rig.exported.Activate(QStringLiteral("quit"));
        QCOMPARE(quit.size(), 1);
    }
};

QTEST_MAIN(MenuExportTest)
#include "tst_menu_export.moc"
