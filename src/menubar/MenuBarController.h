#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

class AppTracker;
class DataStore;
class QMenu;
class QSystemTrayIcon;
class Workspace;

// The tray icon and its menu: today's total, the five applications used
// longest today, pause or resume, the dashboard and quit. The menu is a
// snapshot, rebuilt at setup, every minute, after its own toggle and whenever
// tracking is switched on or off.
class MenuBarController final : public QObject {
    Q_OBJECT
public:
    MenuBarController(AppTracker& tracker, DataStore& store, Workspace& workspace,
                      QObject* parent = nullptr);
    ~MenuBarController() override;

    void setup();

    // The menu of the last build; there is one after setup() even when the
    // desktop has no tray to show it in.
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }

    void buildMenu();

signals:
    // The quit item was chosen.
    void quitRequested();

private:
    void configureButton();
    void startAutoRefresh();
    void handleToggle();
    void handleOpenDashboard();

    AppTracker& m_tracker;
    DataStore& m_store;
    Workspace& m_workspace;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    QTimer m_refreshTimer;
};
