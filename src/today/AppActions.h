#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

class AppTracker;
class QAction;

// What the user can ask for from both the tray menu and the detail panel's
// footer: pause or resume, the dashboard, quit. One QAction each, shared by
// every view that offers it, so the two can never disagree on what "pause" or
// "dashboard" means, nor on their shortcuts.
class AppActions final : public QObject {
    Q_OBJECT
public:
    // Hands the dashboard's address over (to the launcher that starts the
    // dashboard when nothing answers there, or straight to the browser).
    using OpenDashboard = std::function<void(const QUrl&)>;

    AppActions(AppTracker& tracker, OpenDashboard openDashboard, QObject* parent = nullptr);
    ~AppActions() override;

    // "⏸  Pause" while tracking, "▶  Resume" while paused; Ctrl+P. Reads the
    // tracker at the moment of the press, not the label the user saw: the
    // label may be a tick behind.
    QAction* togglePause() const { return m_toggle; }
    // "Open Dashboard"; Ctrl+O. Nothing answers back: the dashboard is
    // another program.
    QAction* openDashboard() const { return m_dashboard; }
    // "Quit Chronvel"; Ctrl+Q. Whoever ends the program listens to it.
    QAction* quit() const { return m_quit; }

    // Builds the texts in the language of the moment, the toggle's for the
    // tracker's state of the moment. Called by a view as it builds its
    // labels, not on every switch: a menu the user has open keeps the label
    // it opened with.
    void retranslate();

private:
    void toggle();
    void showDashboard();

    AppTracker& m_tracker;
    OpenDashboard m_openDashboard;
    QAction* m_toggle;
    QAction* m_dashboard;
    QAction* m_quit;
};
