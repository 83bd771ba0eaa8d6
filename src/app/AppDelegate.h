#pragma once

#include <QObject>
#include <memory>

class AppTracker;
class DataStore;
class MenuBarController;
class OrbWindowManager;
class Workspace;

// Launch and termination order of the program.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    AppDelegate(AppTracker& tracker, DataStore& store, Workspace& workspace,
                OrbWindowManager& orbWindows, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Tray menu, then the orb, then tracking.
    void applicationDidFinishLaunching();
    // Stores the open session, then closes the orb windows.
    void applicationWillTerminate();

    MenuBarController* menuBarController() const { return m_menuBarController.get(); }

private:
    AppTracker& m_tracker;
    DataStore& m_store;
    Workspace& m_workspace;
    OrbWindowManager& m_orbWindows;
    std::unique_ptr<MenuBarController> m_menuBarController;
};
