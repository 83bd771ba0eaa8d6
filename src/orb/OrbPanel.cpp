#include "orb/OrbPanel.h"

#include "floating/FloatingWindow.h"
#include "floating/StickyWindow.h"
#include "platform/Workspace.h"

#include <QMouseEvent>
#include <QWindow>

OrbPanel::OrbPanel(AppTracker& tracker, Workspace& workspace, FloatingOrbView::Clock clock)
    : m_view(new FloatingOrbView(tracker, workspace, this, std::move(clock))), m_drag(*this)
{
    setObjectName("orbPanel");
    FloatingWindow::configure(*this);
    new StickyWindow(*this, workspace);
    // Always an alpha channel: a compositor may start at any time, and the
    // shape takes care of the pixels while there is none.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(OrbLayers::side, OrbLayers::side);
    connect(&workspace, &Workspace::compositingChanged, this, &OrbPanel::applyCompositing);
    connect(m_view, &FloatingOrbView::outlineChanged, this, &OrbPanel::applyOutline);
    applyCompositing(workspace.isCompositing());
}

OrbPanel::~OrbPanel() = default;

void OrbPanel::placeAt(const QPoint& origin)
{
    move(origin);
    m_placedAt = origin;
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
    return QWidget::eventFilter(watched, event);
}

void OrbPanel::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(*event);
}

void OrbPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.move(*event)) {
        m_placedAt.reset(); // the user has the say now
        emit dragged();
    }
}

void OrbPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag.release(*event))
        emit clicked();
}

void OrbPanel::applyCompositing(bool compositing)
{
    m_view->setOpaque(!compositing);
    applyOutline();
}

void OrbPanel::applyOutline()
{
    if (m_view->isOpaque())
        setMask(m_view->outline());
    else
        clearMask();
}
