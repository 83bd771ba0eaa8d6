// The first opening of the tray menu, as the GUI thread lives it: how long
// the event loop goes without turning from the moment the menu is asked to
// open until it is on screen, measured by a 1 ms timer's gaps. With
// --prepared the program first gives the controller the idle time it has
// after start-up (two seconds) to build what the menu needs.
//   scripts/x11-fixture.sh -- build/bench/menu-first-open [--prepared]
#include "FakeFocusSource.h"
#include "menubar/MenuBarController.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool prepared = app.arguments().contains("--prepared");
    QTemporaryDir dir;
    DataStore store(dir.filePath("data.db"));
    FakeFocusSource focus;
    focus.frontmost = FakeFocusSource::app("org.example.Editor", "Editor", 42);
    AppTracker tracker(focus, store);
    MenuBarController controller(tracker, store, focus);
    controller.setup();
    tracker.startTracking();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    bool measuring = false;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (measuring)
            worst = std::max(worst, now - last);
        last = now;
    });
    tick.start(1);

    // The preparation runs at MenuBarController::prepareDelayMs: its own
    // stall, at a time nobody waits for the menu, is measured too.
    qint64 preparation = 0;
    if (prepared) {
        QTimer::singleShot(MenuBarController::prepareDelayMs - 100, [&] {
            measuring = true;
            last = clock.elapsed();
        });
        QTimer::singleShot(MenuBarController::prepareDelayMs + 500, [&] {
            preparation = worst;
            worst = 0;
            measuring = false;
        });
    }
    QTimer::singleShot(prepared ? 2000 : 300, [&] {
        measuring = true;
        last = clock.elapsed();
        const qint64 asked = last;
        controller.menu()->popup(QPoint(400, 300));
        QTimer::singleShot(1000, [&, asked] {
            std::printf("%s: opened at %lld ms, longest event-loop stall while opening %lld ms",
                        prepared ? "prepared" : "cold", static_cast<long long>(asked),
                        static_cast<long long>(worst));
            if (prepared)
                std::printf(", while preparing %lld ms", static_cast<long long>(preparation));
            std::printf("\n");
            controller.menu()->hide();
            app.quit();
        });
    });
    return app.exec();
}
