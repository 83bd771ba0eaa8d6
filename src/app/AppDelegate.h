#pragma once

#include <QObject>
#include <memory>

class AppTracker;
class DataStore;
class FirstFrame;
class MenuBarController;
class MenuExport;
class OrbWindowManager;
class FocusSource;

// Launch and termination order of the program.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    AppDelegate(AppTracker& tracker, DataStore& store, FocusSource& focus,
                OrbWindowManager& orbWindows, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The orb, then tracking; the tray icon, the menu's contents (also on
    // the session bus, for a desktop without a tray) and launchSettled()
    // once the orb's first frame is on screen.
    void applicationDidFinishLaunching();
    // Stores the open session, then closes the orb windows.
    void applicationWillTerminate();

    MenuBarController* menuBarController() const { return m_menuBarController.get(); }

signals:
    // The orb's first frame is on screen (or was given up waiting for); the
    // rest of start-up may run now without holding it back.
    void launchSettled();

private:
    AppTracker& m_tracker;
    DataStore& m_store;
    FocusSource& m_focus;
    OrbWindowManager& m_orbWindows;
    std::unique_ptr<MenuBarController> m_menuBarController;
    std::unique_ptr<MenuExport> m_menuExport;
    std::unique_ptr<FirstFrame> m_firstFrame;
};
