#pragma once

#include "floating/FloatingPanel.h"
#include "orb/FloatingOrbView.h"

#include <optional>

class AppTracker;
class FocusSource;

// The floating window that holds the orb. The window is larger than the ball
// so that the glow and the ring's widest sweep are drawn whole; only the
// ball's 70 px circle takes the pointer, the rest lets clicks and hover
// through. Placement, drag and the detail panel's position go by the ball
// (bodyGeometry()), not by the window.
//
// With a compositor the window is translucent and the glow blends with what
// lies behind; without one it is cut to the ball's outline, and it switches
// when a compositor starts or stops.
class OrbPanel final : public FloatingPanel {
    Q_OBJECT
public:
    OrbPanel(AppTracker& tracker, FocusSource& focus, FloatingOrbView::Clock clock = {});
    ~OrbPanel() override;

    FloatingOrbView* view() const { return m_view; }

    // Puts the ball's 70 x 70 square at `origin` and keeps it there while
    // the window is mapped: the window manager may report a stale position
    // while it frames the window.
    void placeAt(const QPoint& origin);

protected:
    QRegion hitRegion() const override;
    QRegion opaqueRegion() const override;
    QRegion translucentShape() const override;
    void compositingChanged(bool compositing) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FloatingOrbView* m_view;
    std::optional<QPoint> m_placedAt; // window origin, until first on screen
};
