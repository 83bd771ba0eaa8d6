#include "app/AppDelegate.h"
#include "app/PresenceWiring.h"
#include "app/SessionRescue.h"
#include "app/SignalQuit.h"
#include "orb/OrbWindowManager.h"
#include "platform/PlatformWorkspace.h"
#include "platform/PresenceMonitor.h"
#include "platform/presence/PresenceSettings.h"
#include "store/DataStore.h"
#include "support/ProgramIcon.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <cstdio>

// How the program stops. Every path stores the open session:
// - Quit (the menu's item, the detail panel's button) and SIGTERM, SIGINT,
//   SIGHUP (SignalQuit) end the event loop; aboutToQuit runs the delegate's
//   termination sequence (stop tracking, close the orb windows), then the
//   objects below are destroyed in reverse order while the GUI still exists.
// - The X server going away: Qt calls exit() from inside the event loop. No
//   destructor of the objects below runs (they live on main's stack, so none
//   of them touches a GUI that is gone); the exit hook that SessionRescue
//   installs stores the open session from plain data.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Chronvel"));
    // Lets the desktop match our windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ProgramIcon::desktopId));
    QApplication::setWindowIcon(ProgramIcon::icon());
    // The program lives in the tray; closing its panels never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Two instances would count every second twice. The lock sits next to
    // the database; one left by a crashed run names a dead process and is
    // taken over.
    const QString databasePath = DataStore::defaultPath();
    const QString directory = QFileInfo(databasePath).absolutePath();
    QDir().mkpath(directory);
    QLockFile lock(QDir(directory).filePath(QStringLiteral("chronvel.lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError) {
            std::fputs("Chronvel is already running\n", stderr);
            return 0;
        }
        std::fprintf(stderr, "Chronvel: cannot take the lock in %s; running without it\n",
                     qPrintable(directory));
    }

    // The long-lived objects, in launch order; each gets what it needs.
    const std::unique_ptr<Workspace> workspace = createPlatformWorkspace();
    DataStore store(databasePath);
    const std::unique_ptr<PresenceMonitor> presence =
        createPresenceMonitor(PresenceSettings(PresenceSettings::defaultPath()));
    AppTracker tracker(*workspace, store, {}, {}, presence.get());
    OrbWindowManager orbWindows(tracker, store, *workspace);

    SignalQuit signalQuit;
    AppDelegate delegate(tracker, store, *workspace, orbWindows);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    SessionRescue rescue(tracker, databasePath);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
