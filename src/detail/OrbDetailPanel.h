#pragma once

#include "floating/FloatingPanel.h"

#include <QImage>

class AppTracker;
class DataStore;
class OrbDetailView;
class FocusSource;

// The 240 x 360 floating window with today's details, shown beside the orb.
// It keeps its view, and with it the view's state, while it is hidden.
// Dragging its background moves it.
//
// It floats over other windows, so it casts a soft shadow: with a compositor
// into a transparent margin around the panel that lets the pointer through;
// without one nothing can be blended, so the panel gets a 1 px border in the
// separator colour instead and the window is cut to it.
class OrbDetailPanel final : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr int shadowMargin = 18;

    OrbDetailPanel(AppTracker& tracker, DataStore& store, FocusSource& focus);
    ~OrbDetailPanel() override;

    OrbDetailView* view() const { return m_view; }

    // Drops the shadow as well: it is made again at the next paint.
    void releaseWindow() override;

protected:
    QRegion hitRegion() const override;
    QRegion opaqueRegion() const override;
    void compositingChanged(bool compositing) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The view's painted content in the panel's coordinates.
    QRect contentRect() const;
    const QImage& shadow(const QSize& content, qreal dpr);

    OrbDetailView* m_view;
    QImage m_shadow; // for the content's last size and device pixel ratio
    QSize m_shadowFor;
};
