// Shows the tray menu open on the current display with today's rows of a
// made-up day, one of them with a 75-character name, for screenshots:
//   scripts/x11-fixture.sh -- sh -c 'build/tools/menu-demo & sleep 2; import -window root shot.png'
#include "FakeFocusSource.h"
#include "menubar/MenuBarController.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    DataStore store(dir.filePath("data.db"));
    const auto now = std::chrono::system_clock::now();
    const QList<std::pair<QString, int>> day = {
        {QStringLiteral("A very long application name A very long application name A very long a"),
         3600},
        {QStringLiteral("XTerm"), 1500},
        {QStringLiteral("Files"), 600}};
    for (const auto& [name, seconds] : day) {
        AppSession session;
        session.bundleID = name.toLower().left(20);
        session.appName = name;
        session.endTime = now;
        session.startTime = now - std::chrono::seconds(seconds);
        session.duration = seconds;
        store.saveSession(session);
    }
    store.flush();
    FakeFocusSource focus;
    AppTracker tracker(focus, store);
    MenuBarController controller(tracker, store, focus);
    controller.setup();
    tracker.startTracking();
    QTimer::singleShot(300, [&] { controller.menu()->popup(QPoint(40, 40)); });
    return app.exec();
}
