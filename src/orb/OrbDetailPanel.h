#pragma once

#include "orb/WindowDrag.h"

#include <QWidget>

class AppTracker;
class DataStore;
class OrbDetailView;
class Workspace;

// The 240 x 360 floating window with today's details, shown beside the orb.
// It keeps its view, and with it the view's state, while it is hidden.
// Dragging its background moves it.
class OrbDetailPanel final : public QWidget {
    Q_OBJECT
public:
    OrbDetailPanel(AppTracker& tracker, DataStore& store, Workspace& workspace);
    ~OrbDetailPanel() override;

    OrbDetailView* view() const { return m_view; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OrbDetailView* m_view;
    WindowDrag m_drag;
};
