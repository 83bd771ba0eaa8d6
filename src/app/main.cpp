#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/BackendChoice.h"
#include "app/InstanceLock.h"
#include "app/PresenceWiring.h"
#include "app/SessionRescue.h"
#include "app/SignalQuit.h"
#include "app/UiPlatform.h"
#include "devices/DeviceCopier.h"
#include "devices/DeviceIdentity.h"
#include "limits/LimitSetup.h"
#include "menubar/MenuBarController.h"
#include "orb/OrbWindowManager.h"
#include "platform/PresenceMonitor.h"
#include "platform/files/PrivateFolder.h"
#include "platform/memory/FreeMemory.h"
#include "platform/presence/PresenceSettings.h"
#include "store/Backups.h"
#include "store/DataStore.h"
#include "support/DashboardLauncher.h"
#include "support/ProgramIcon.h"
#include "support/text/L10n.h"
#include "tracking/AppTracker.h"
#include "tracking/UserActions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>

// How the program stops. Every path stores the open session:
// - Quit (the menu's item, the detail panel's button) and SIGTERM, SIGINT,
//   SIGHUP (SignalQuit) end the event loop; aboutToQuit runs the delegate's
//   termination sequence (stop tracking, close the orb windows), then the
//   queue of sessions is written (at most 3 s; what a lock still holds back
//   is kept in pending-sessions.json beside the database and stored by the
//   next start), then the objects below are destroyed in reverse order
//   while the GUI still exists.
// - The X server going away: Qt calls exit() from inside the event loop. No
//   destructor of the objects below runs (they live on main's stack, so none
//   of them touches a GUI that is gone); the exit hook that SessionRescue
//   installs queues the open session from plain data and drains the queue
//   within the same 3 s, keeping what is left in the same file.
int main(int argc, char* argv[])
{
    chooseUiPlatform(); // before QApplication exists
    const bool imagesInline = sendImagesInline();
    QApplication app(argc, argv);
    if (imagesInline)
        forgetImagesInline();
    QApplication::setApplicationName(QStringLiteral("Chronvel"));
    QApplication::setApplicationVersion(QStringLiteral(CHRONVEL_VERSION));
    // Lets the desktop match our windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ProgramIcon::desktopId));
    QApplication::setWindowIcon(ProgramIcon::icon());
    // The program lives in the tray; closing its panels never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Two instances would count every second twice. The lock dies with its
    // process, so a crashed run never blocks the next one.
    const QString databasePath = DataStore::defaultPath();
    const QString directory = QFileInfo(databasePath).absolutePath();
    // The folder holds a person's whole day: the user's alone, said once
    // when an older run or another program had left it open.
    const PrivateFolder folder(directory);
    if (const QStringList opened = folder.secure(); !opened.isEmpty())
        std::fprintf(stderr, "Chronvel: %s was readable by others; made %lld item(s) private\n",
                     qPrintable(QDir::toNativeSeparators(directory)),
                     static_cast<long long>(opened.size()));
    InstanceLock lock(directory);
    if (!lock.tryLock()) {
        // Said to the person who started it, whatever the logging rules.
        std::fputs("Chronvel is already running\n", stderr);
        return 0;
    }

    // The long-lived objects, in launch order; each gets what it needs.
    // This desktop's backend: what is frontmost, the requests about our
    // windows, its own presence sources.
    const DesktopBackend backend = chooseBackend();
    FocusSource& focus = *backend.focus;
    // Created 0600 before SQLite opens it, so its journals are 0600 too.
    folder.createFile(QFileInfo(databasePath).fileName());
    DataStore store(databasePath);
    // Its sources come once the orb is on screen (see below).
    PresenceMonitor presence;
    AppTracker tracker(focus, store, {}, {}, &presence);
    // "Open Dashboard" starts the dashboard when nothing answers at its
    // address (it runs beside us from the autostart entry as a rule).
    DashboardLauncher dashboardLauncher(
        [&desktop = focus](const QUrl& url) { desktop.openURL(url); });
    UserActions::setDashboardLauncher(&dashboardLauncher);
    const auto forgetLauncher = qScopeGuard([] { UserActions::setDashboardLauncher(nullptr); });
    // Categories, limits and goals from Chronvel.conf, followed as it changes.
    LimitSetup limits(
        PresenceSettings::defaultPath(),
        [&desktop = focus](const QString& id) { return desktop.applicationPath(id); },
        [&desktop = focus](const QString& id, const QString& stored) {
            return desktop.applicationName(id, stored);
        },
        tracker);
    OrbWindowManager orbWindows(tracker, store, focus);
    // Copies of this computer's sessions for the user's other computers, when
    // a sync folder is set; they start once the orb is on screen.
    const DeviceSettings deviceSettings(PresenceSettings::defaultPath());
    std::unique_ptr<DeviceCopier> deviceCopier;
    if (deviceSettings.isEnabled()) {
        const DeviceIdentity identity(directory, DeviceIdentity::defaultMachineIdPath());
        if (identity.copied())
            std::fprintf(stderr,
                         "Chronvel: this data folder was copied from another computer; this "
                         "computer now writes its copies as device %s\n",
                         qPrintable(identity.id()));
        deviceCopier = std::make_unique<DeviceCopier>(deviceSettings, identity.id(), databasePath);
    }

    SignalQuit signalQuit;
    AppDelegate delegate(tracker, store, focus, orbWindows);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    SessionRescue rescue(tracker, store);
    QObject::connect(&delegate, &AppDelegate::launchSettled, &presence, [&] {
        addPresenceSources(presence, PresenceSettings(PresenceSettings::defaultPath()), backend,
                           [&store](std::function<void()> done) {
                               store.flushThen(std::chrono::seconds(2), std::move(done));
                           });
        limits.start();
        // Start-up's transient allocations are over.
        returnFreeMemory();
    });
    if (deviceCopier)
        QObject::connect(&delegate, &AppDelegate::launchSettled, deviceCopier.get(),
                         &DeviceCopier::start);
    // A checked copy of the file each day in backups/ beside it, made on a
    // thread of its own once start-up is over.
    Backups backups(databasePath.toStdString());
    QObject::connect(&delegate, &AppDelegate::launchSettled, &backups,
                     [&backups] { backups.start(); });
    delegate.applicationDidFinishLaunching();
    // Beside the figures in the menu: a daily limit's time left, and why
    // copies for other devices are not written.
    MenuBarController& menu = *delegate.menuBarController();
    menu.setRowNote(
        [&monitor = limits.monitor()](const QString& id) { return monitor.timeLeftText(id); });
    menu.setStatusLines([&deviceCopier, &backups] {
        QStringList lines;
        if (const QString damage = backups.damage(); !damage.isEmpty())
            lines << (L10n::isChinese() ? QStringLiteral("数据文件未通过检查（%1）；备份在 %2")
                                        : QStringLiteral("The data file failed its check (%1); "
                                                         "backups are in %2"))
                         .arg(damage, QString::fromStdString(backups.folder()));
        if (const QString problem =
                deviceCopier ? deviceCopier->problemText(L10n::isChinese()) : QString();
            !problem.isEmpty())
            lines << problem;
        return lines;
    });
    QObject::connect(&backups, &Backups::damageChanged, &menu, &MenuBarController::buildMenu);
    const int status = app.exec();
    // The termination sequence queued the open session; it and anything the
    // disk held back are written now, waiting at most 3 s on a lock; what is
    // still queued then waits in the pending file for the next start.
    store.close();
    // The copies take what was just written, within a second.
    if (deviceCopier)
        deviceCopier->finish(std::chrono::seconds(1));
    return status;
}
