#include "orb/FloatingOrbView.h"

#include "platform/FocusSource.h"
#include "support/text/TimeFormatter.h"
#include "tracking/AppTracker.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int springInterval = 16;
constexpr double hoverResponse = 0.22;
constexpr double hoverDamping = 0.55;

qint64 monotonicMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

FloatingOrbView::FloatingOrbView(AppTracker& tracker, FocusSource& focus, QWidget* parent,
                                 Clock clock)
    : QWidget(parent), m_tracker(tracker), m_focus(focus),
      m_clock(clock ? std::move(clock) : Clock(monotonicMs)), m_spring(hoverResponse, hoverDamping)
{
    setFixedSize(OrbLayers::side, OrbLayers::side);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FloatingOrbView::advance);
    connect(&tracker, &AppTracker::changed, this, &FloatingOrbView::onTrackerChanged);
    connect(&tracker, &AppTracker::trackingChanged, this, &FloatingOrbView::onTrackingChanged);
    connect(&tracker, &AppTracker::awayChanged, this, &FloatingOrbView::onTrackingChanged);
    // Queued: a switch, or a return from an absence, closes one session and
    // opens the next within one event; the orb must not show the empty
    // moment between the two.
    for (auto signal :
         {&AppTracker::sessionChanged, &AppTracker::trackingChanged, &AppTracker::awayChanged})
        connect(&tracker, signal, this, &FloatingOrbView::refreshNothingActive,
                Qt::QueuedConnection);
    // A new activation may mean a new entry in the list of running
    // applications, which may give the shown application a window icon of its
    // own. Another application's activation leaves the shown icon as it is:
    // when the tracker follows it, its change brings the new icon.
    connect(&focus, &FocusSource::applicationActivated, this,
            [this](const RunningApplication& application) {
                if (application.bundleID.value_or(QString()) == m_bundleID && lookUpIcon())
                    update(contentRect());
            });
    m_shownNothingActive = nothingActive();
    onTrackerChanged();
    m_content.setDimmed(shownAway());
    lookUpIcon();
}

FloatingOrbView::~FloatingOrbView() = default;

void FloatingOrbView::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    m_spring.setTarget(hovered ? 1.0 : 0.0, seconds());
    schedule();
}

void FloatingOrbView::setOpaque(bool opaque)
{
    m_mode = opaque ? OrbLayers::Mode::Opaque : OrbLayers::Mode::Translucent;
    onTrackingChanged();
}

void FloatingOrbView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& picture = m_layers.picture(m_ringFrame, dpr, m_hover, m_mode);
    p.drawImage(QPointF(0, 0), m_content.isDimmed()
                                   ? m_dimmer.dimmed(picture, m_mode == OrbLayers::Mode::Opaque)
                                   : picture);
    if (!event->region().intersects(contentRect()))
        return;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                     QPainter::TextAntialiasing);
    const qreal scale = OrbLayers::scaleFor(m_hover);
    // The content is laid out in the ball's box.
    const qreal centre = OrbLayers::side / 2.0;
    p.translate(centre, centre);
    p.scale(scale, scale);
    p.translate(-OrbLayers::ballBox / 2.0, -OrbLayers::ballBox / 2.0);
    m_content.paint(p, dpr);
}

void FloatingOrbView::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void FloatingOrbView::leaveEvent(QEvent*)
{
    setHovered(false);
}

void FloatingOrbView::showEvent(QShowEvent*)
{
    m_hover = m_spring.value(seconds());
    onTrackingChanged();
}

void FloatingOrbView::hideEvent(QHideEvent*)
{
    m_ringFrame = -1;
    m_timer.stop();
}

// Tracking with no session open and the user present: the desktop was
// clicked, or a window that takes no focus is in front. The tracker still
// holds the last application's name and length, which are no longer running.
bool FloatingOrbView::nothingActive() const
{
    return m_tracker.isTracking() && !m_tracker.isAway() && !m_tracker.currentSession();
}

void FloatingOrbView::refreshNothingActive()
{
    if (nothingActive() == m_shownNothingActive)
        return;
    m_shownNothingActive = !m_shownNothingActive;
    onTrackerChanged();
    onTrackingChanged();
}

void FloatingOrbView::onTrackerChanged()
{
    const bool none = m_shownNothingActive;
    const QString clock = TimeFormatter::clock(none ? 0.0 : m_tracker.sessionDuration());
    const QString bundleID = none ? QString() : m_tracker.currentBundleID();
    const bool newApplication = bundleID != m_bundleID;
    if (newApplication) {
        m_bundleID = bundleID;
        lookUpIcon();
    }
    if (!newApplication && clock == m_content.clock())
        return;
    const QRectF changed = m_content.setClock(clock);
    if (newApplication) {
        update(contentRect());
    } else if (!changed.isEmpty()) {
        // Once a second only a digit or two of the clock change: the icon and
        // the rest of the clock stay as they are on screen and are neither
        // painted nor sent again.
        update(scaledRect(changed));
    }
}

// The ring pulses whenever it is drawn: it starts again from its smallest size
// each time it appears, after a pause or an absence as much as at launch.
void FloatingOrbView::onTrackingChanged()
{
    m_content.setDimmed(shownAway());
    if (ringShown())
        restartPulse();
    else
        m_ringFrame = -1;
    update();
    schedule();
}

// The bolt is shown only when nothing is tracked; any tracked application has
// an icon, if only the generic one.
bool FloatingOrbView::lookUpIcon()
{
    const QIcon icon = m_focus.applicationIcon(m_bundleID);
    if (icon.cacheKey() == m_content.icon().cacheKey())
        return false;
    m_content.setIcon(icon);
    return true;
}

void FloatingOrbView::restartPulse()
{
    m_pulseStart = m_clock();
    m_ringFrame = 0;
}

bool FloatingOrbView::ringShown() const
{
    return isVisible() && m_tracker.isTracking() && !m_tracker.isAway() && !m_shownNothingActive &&
           m_mode == OrbLayers::Mode::Translucent;
}

// A pause is the user's own choice and is drawn as such; away matters only
// while there is tracking for it to interrupt.
bool FloatingOrbView::shownAway() const
{
    return m_tracker.isTracking() && m_tracker.isAway();
}

void FloatingOrbView::advance()
{
    const qint64 now = m_clock();
    const qreal hover = m_spring.value(double(now) / 1000.0);
    if (hover != m_hover) {
        m_hover = hover;
        update();
        emit outlineChanged();
    }
    if (ringShown()) {
        const int frame = OrbLayers::ringFrameAt(now - m_pulseStart);
        if (frame != m_ringFrame) {
            update(OrbLayers::ringBounds(m_ringFrame, m_hover)
                       .united(OrbLayers::ringBounds(frame, m_hover)));
            m_ringFrame = frame;
        }
    }
    schedule();
}

void FloatingOrbView::schedule()
{
    if (isVisible() && m_hover != m_spring.target())
        m_timer.start(springInterval);
    else if (ringShown())
        m_timer.start(OrbLayers::msUntilNextFrame(m_clock() - m_pulseStart));
    else
        m_timer.stop();
}

QRect FloatingOrbView::contentRect() const
{
    return scaledRect(OrbContent::area());
}

QRect FloatingOrbView::scaledRect(const QRectF& contentArea) const
{
    const qreal scale = OrbLayers::scaleFor(m_hover);
    const QRectF area = contentArea.translated(OrbLayers::margin, OrbLayers::margin);
    const QPointF centre(OrbLayers::side / 2.0, OrbLayers::side / 2.0);
    QRectF scaled(centre + (area.topLeft() - centre) * scale, area.size() * scale);
    return scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
}
