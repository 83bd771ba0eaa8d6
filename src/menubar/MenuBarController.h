#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AppTracker;
class DataStore;
class QMenu;
class QSystemTrayIcon;
class FocusSource;

// The tray icon and its menu: today's total, the five applications used
// longest today, pause or resume, the dashboard and quit.
//
// There is one menu for the life of the controller. Its contents are built
// afresh each time it is about to show, so it always reads the figures of the
// moment; every minute and whenever tracking is switched they are built
// again, but only while the menu is closed: a menu that is open is never
// changed or replaced under the pointer.
class MenuBarController final : public QObject {
    Q_OBJECT
public:
    MenuBarController(AppTracker& tracker, DataStore& store, FocusSource& focus,
                      QObject* parent = nullptr);
    ~MenuBarController() override;

    // The icon and the menu's contents.
    void setup();
    // The same in two steps, for start-up: the icon at once, the contents
    // (which read the day's figures from the file) and the rebuilds that
    // keep them current once the orb is on screen. A menu opened in between
    // is built as it opens, as always.
    void setupIcon();
    void setupContents();

    // The menu; there is one after setup() even when the desktop has no tray
    // to show it in.
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }

    // Fills the menu with the figures of the moment, unless it is open.
    void buildMenu();
    // Makes ahead what the menu's first opening needs (fonts, polish, its
    // window); setupContents() calls it prepareDelayMs later.
    void prepareMenu();
    static constexpr int prepareDelayMs = 1000;
    bool isMenuOpen() const { return m_open; }

    // What other parts of the program have to say in the menu, read at each
    // build: a note beside an application's row ("12m left" under a daily
    // limit), and lines under the header (why copies for other devices are
    // not written).
    using RowNote = std::function<std::optional<QString>(const QString& bundleID)>;
    using StatusLines = std::function<QStringList()>;
    void setRowNote(RowNote note) { m_rowNote = std::move(note); }
    void setStatusLines(StatusLines lines) { m_moreStatusLines = std::move(lines); }

signals:
    // The quit item was chosen.
    void quitRequested();

private:
    void configureButton();
    void startAutoRefresh();
    void handleToggle();
    void handleOpenDashboard();
    // The lines under the header that say why the figures may be incomplete.
    QStringList statusLines() const;

    AppTracker& m_tracker;
    DataStore& m_store;
    FocusSource& m_focus;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    QTimer m_refreshTimer;
    bool m_open = false;      // between aboutToShow and aboutToHide
    bool m_stale = false;     // a rebuild was skipped while open
    bool m_following = false; // setupContents() has run
    RowNote m_rowNote;
    StatusLines m_moreStatusLines;
};
