// The tray menu's shortcuts pressed as keys on a real X server (the X11
// fixture) while the menu is open and holds the keyboard grab.
#include "TrackerRig.h"
#include "menubar/MenuBarController.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

class MenuKeysTest : public QObject {
    Q_OBJECT
private:
    struct Rig : TrackerRig {
        MenuBarController controller{tracker, store, focus};
    };

private slots:
    void initTestCase() { qputenv("LANG", "en_US.UTF-8"); }

    void shownShortcutsActWhileTheMenuIsOpen_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+P pauses") << "ctrl+p"
                                       << "paused";
        QTest::newRow("Ctrl+O opens the dashboard") << "ctrl+o"
                                                    << "dashboard";
        QTest::newRow("Ctrl+Q quits") << "ctrl+q"
                                      << "quit";
        // A chord the menu does not show changes nothing and leaves it open.
        QTest::newRow("Ctrl+X is no shortcut") << "ctrl+x"
                                               << "none";
    }
    void shownShortcutsActWhileTheMenuIsOpen()
    {
        QFETCH(QString, keys);
        QFETCH(QString, effect);
        Rig rig;
        rig.tracker.startTracking();
        rig.controller.setup();
        QSignalSpy quit(&rig.controller, &MenuBarController::quitRequested);
        QMenu* menu = rig.controller.menu();
        menu->popup(QPoint(200, 200));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTRY_VERIFY(QApplication::activePopupWidget() == menu);
        QTest::qWait(200); // the popup's keyboard grab reaches the server
        QCOMPARE(QProcess::execute("xdotool", {"key", "--clearmodifiers", keys}), 0);

        if (effect == "none") {
            QTest::qWait(300);
            QVERIFY(menu->isVisible());
            QVERIFY(rig.tracker.isTracking());
            QVERIFY(rig.focus.openedURLs.isEmpty());
            QCOMPARE(quit.count(), 0);
            menu->hide();
            return;
        }
        QTRY_VERIFY(!menu->isVisible());
        QTRY_COMPARE(rig.tracker.isTracking(), effect != "paused");
        QCOMPARE(rig.focus.openedURLs.size(), effect == "dashboard" ? 1 : 0);
        QCOMPARE(quit.count(), effect == "quit" ? 1 : 0);
    }
};

QTEST_MAIN(MenuKeysTest)
#include "tst_menu_keys.moc"
