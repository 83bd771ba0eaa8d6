#pragma once

#include "floating/WindowDrag.h"
#include "orb/FloatingOrbView.h"

#include <QWidget>
#include <optional>

class AppTracker;
class Workspace;

// The 70 x 70 floating window that holds the orb. A click on it and every
// movement of a drag are announced; the window moves itself. With a
// compositor the window is translucent and the orb's glow blends with what
// lies behind; without one it is cut to the ball's outline, and it switches
// when a compositor starts or stops.
class OrbPanel final : public QWidget {
    Q_OBJECT
public:
    OrbPanel(AppTracker& tracker, Workspace& workspace, FloatingOrbView::Clock clock = {});
    ~OrbPanel() override;

    FloatingOrbView* view() const { return m_view; }

    // Puts the orb at `origin` and keeps it there while it is mapped: the
    // window manager may report a stale position while it frames the window.
    void placeAt(const QPoint& origin);

signals:
    void clicked();
    // Each movement of a drag.
    void dragged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyCompositing(bool compositing);
    void applyOutline();

    FloatingOrbView* m_view;
    WindowDrag m_drag;
    std::optional<QPoint> m_placedAt; // until the window is first on screen
};
