#include "app/AppDelegate.h"

#include "app/FirstFrame.h"
#include "menubar/MenuBarController.h"
#include "menubar/MenuExport.h"
#include "orb/OrbPanel.h"
#include "orb/OrbWindowManager.h"
#include "tracking/AppTracker.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QWindow>

AppDelegate::AppDelegate(AppTracker& tracker, DataStore& store, FocusSource& focus,
                         OrbWindowManager& orbWindows, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_store(store), m_focus(focus), m_orbWindows(orbWindows)
{}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    m_menuBarController = std::make_unique<MenuBarController>(m_tracker, m_store, m_focus);
    connect(m_menuBarController.get(), &MenuBarController::quitRequested, qApp,
            &QCoreApplication::quit, Qt::QueuedConnection);
    m_orbWindows.setup();
    m_tracker.startTracking();
    // What the orb's first frame does not need waits until it is on screen:
    // the tray icon (Qt asks the session bus for a StatusNotifier host first,
    // which may mean starting a bus), the menu's contents (a read of the
    // day's figures) and, through launchSettled, whatever else the caller
    // holds back. Tracking has begun above, so the first application is
    // counted from the start all the same; the menu exists from the start.
    OrbPanel* orb = m_orbWindows.orbPanel();
    m_firstFrame = std::make_unique<FirstFrame>(orb ? orb->windowHandle() : nullptr, [this] {
        m_menuBarController->setupIcon();
        m_menuBarController->setupContents();
        // GNOME Shell has no tray; Chronvel's Shell extension shows this
        // menu in the top bar instead.
        m_menuExport =
            std::make_unique<MenuExport>(*m_menuBarController, QDBusConnection::sessionBus());
        emit launchSettled();
    });
}

void AppDelegate::applicationWillTerminate()
{
    m_tracker.stopTracking();
    m_orbWindows.teardown();
}
