#pragma once

#include "orb/OrbContent.h"
#include "orb/OrbDimmer.h"
#include "orb/OrbLayers.h"
#include "orb/Spring.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class AppTracker;
class FocusSource;

// The orb: a glowing yellow ball showing the tracked application's icon and
// the running time of its session. While tracking is on, a ring pulses out
// from it; under the pointer the whole orb grows a little, on a spring.
//
// Painting only reads state. One timer moves the animations: at most 30
// frames a second for the ring, repainting just the band the ring sweeps, and
// faster only while the hover spring moves. It runs only while there is
// something to animate on screen. The clock text repaints only its own area
// when the tracker publishes.
//
// While the user is away (and tracking is on) the orb is dimmed and still: no
// ring, no timer, and the clock shows where use stopped, so an absent user's
// orb costs no repaints at all. With nothing active (tracking on, the user
// present, no session open) it shows the bolt and a zero clock, still and
// without the ring, as at a start with nothing in front.
class FloatingOrbView final : public QWidget {
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock; tests pass their own.
    using Clock = std::function<qint64()>;

    FloatingOrbView(AppTracker& tracker, FocusSource& focus, QWidget* parent = nullptr,
                    Clock clock = {});
    ~FloatingOrbView() override;

    bool isHovered() const { return m_isHovered; }
    void setHovered(bool hovered);
    // The hover value drawn now: 0 at rest, 1 under the pointer.
    qreal hoverValue() const { return m_hover; }
    // The ring's frame of its cycle drawn now, -1 when no ring is drawn.
    int ringFrame() const { return m_ringFrame; }
    bool isAnimating() const { return m_timer.isActive(); }
    // Drawn in the away state.
    bool isDimmed() const { return m_content.isDimmed(); }
    QString clockText() const { return m_content.clock(); }
    // Whether an application's icon is shown (else the bolt: nothing tracked).
    bool showsIcon() const { return m_content.hasIcon(); }
    const QIcon& icon() const { return m_content.icon(); }

    // Without a compositor the window is cut to the ball's outline and only
    // the ball is drawn.
    void setOpaque(bool opaque);
    bool isOpaque() const { return m_mode == OrbLayers::Mode::Opaque; }
    QRegion outline() const { return OrbLayers::outline(m_hover); }

signals:
    // The outline changed while the orb grew or shrank.
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onTrackerChanged();
    void onTrackingChanged();
    void refreshNothingActive();
    bool nothingActive() const;
    // Whether the icon changed.
    bool lookUpIcon();
    void restartPulse();
    void advance();
    void schedule();
    bool ringShown() const;
    bool shownAway() const;
    double seconds() const { return double(m_clock()) / 1000.0; }
    QRect contentRect() const;
    // An area of the content in the ball's box, scaled with the hover value,
    // in the widget's coordinates.
    QRect scaledRect(const QRectF& contentArea) const;

    AppTracker& m_tracker;
    FocusSource& m_focus;
    Clock m_clock;
    QTimer m_timer;

    OrbLayers m_layers;
    OrbContent m_content;
    OrbDimmer m_dimmer;
    OrbLayers::Mode m_mode = OrbLayers::Mode::Translucent;
    QString m_bundleID;
    bool m_shownNothingActive = false;

    bool m_isHovered = false;
    Spring m_spring;
    qreal m_hover = 0;
    qint64 m_pulseStart = 0;
    int m_ringFrame = -1;
};
