#include "app/AppDelegate.h"
#include "app/SessionRescue.h"
#include "app/SharedInstances.h"
#include "app/SignalQuit.h"
#include "app/UiPlatform.h"
#include "orb/OrbWindowManager.h"
#include "store/DataStore.h"
#include "support/ProgramIcon.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    chooseUiPlatform();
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

    SignalQuit signalQuit;
    AppDelegate delegate(AppTracker::shared(), DataStore::shared(), sharedWorkspace(),
                         OrbWindowManager::shared());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    SessionRescue rescue(AppTracker::shared(), databasePath);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
