#pragma once

#include "floating/WindowDrag.h"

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // With a compositor the space around the view's content is see-through;
    // without one it would show black, so the window is cut to the content.
    void applyOutline();

    Workspace& m_workspace;
    OrbDetailView* m_view;
    WindowDrag m_drag;
};
