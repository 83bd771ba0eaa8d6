#include "app/AppDelegate.h"

#include "menubar/MenuBarController.h"
#include "orb/OrbWindowManager.h"
#include "tracking/AppTracker.h"

#include <QCoreApplication>

AppDelegate::AppDelegate(AppTracker& tracker, DataStore& store, Workspace& workspace,
                         OrbWindowManager& orbWindows, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_store(store), m_workspace(workspace),
      m_orbWindows(orbWindows)
{}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    m_menuBarController = std::make_unique<MenuBarController>(m_tracker, m_store, m_workspace);
    connect(m_menuBarController.get(), &MenuBarController::quitRequested, qApp,
            &QCoreApplication::quit, Qt::QueuedConnection);
    m_menuBarController->setup();
    m_orbWindows.setup();
    m_tracker.startTracking();
}

void AppDelegate::applicationWillTerminate()
{
    m_tracker.stopTracking();
    m_orbWindows.teardown();
}
