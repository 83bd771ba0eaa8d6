#pragma once

#include <QWidget>

class AppTracker;
class DataStore;
class Workspace;

// The content of the detail panel: tracking status, the current application,
// today's total and list, and the footer actions.
class OrbDetailView final : public QWidget {
    Q_OBJECT
public:
    OrbDetailView(AppTracker& tracker, DataStore& store, Workspace& workspace,
                  QWidget* parent = nullptr);
    ~OrbDetailView() override;

signals:
    // The close button, and the dashboard button before it opens the address.
    void hideRequested();
    // The quit button.
    void quitRequested();

private:
    AppTracker& m_tracker;
    DataStore& m_store;
    Workspace& m_workspace;
};
