#include "orb/OrbPanel.h"

#include <QMouseEvent>
#include <QWindow>

OrbPanel::OrbPanel(AppTracker& tracker, FocusSource& focus, FloatingOrbView::Clock clock)
    : FloatingPanel(focus, OrbLayers::margin),
      m_view(new FloatingOrbView(tracker, focus, this, std::move(clock)))
{
    setObjectName("orbPanel");
    setFixedSize(OrbLayers::side, OrbLayers::side);
    connect(m_view, &FloatingOrbView::outlineChanged, this, &OrbPanel::applyShape);
    connect(this, &FloatingPanel::dragged, this, [this] { m_placedAt.reset(); }); // user's say
    startShaping();
}

OrbPanel::~OrbPanel() = default;

QRegion OrbPanel::hitRegion() const
{
    return OrbLayers::hitArea();
}

QRegion OrbPanel::opaqueRegion() const
{
    return m_view->outline();
}

// The glow and the ring at their widest, grown under the pointer, lie within
// the circle the window's square holds; its corners are empty.
QRegion OrbPanel::translucentShape() const
{
    return OrbLayers::glowArea();
}

void OrbPanel::compositingChanged(bool compositing)
{
    m_view->setOpaque(!compositing);
}

void OrbPanel::placeAt(const QPoint& origin)
{
    const QPoint window = origin - bodyOffset();
    move(window);
    m_placedAt = window;
    winId(); // the native window exists from here on
    windowHandle()->installEventFilter(this);
}

// Under openbox the window is sometimes framed while the frame is still at
// the screen's origin; the position Qt then records is the frame's, not the
// one it is moved to a moment later, and no further notice corrects it. Once
// the window is on screen the position is asked for again: the window does
// not move, and the notice that confirms it puts the record right.
bool OrbPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && m_placedAt && windowHandle()->isExposed()) {
        const QPoint origin = *m_placedAt;
        m_placedAt.reset();
        windowHandle()->removeEventFilter(this);
        if (pos() != origin)
            move(origin);
    }
    return FloatingPanel::eventFilter(watched, event);
}
