#include "app/AppDelegate.h"
#include "app/SharedInstances.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Chronvel"));
    // The program lives in the tray; closing its panels never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    AppDelegate delegate(AppTracker::shared(), DataStore::shared(), sharedWorkspace());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
