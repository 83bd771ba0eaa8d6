#include "orb/OrbPanel.h"

#include "orb/FloatingWindow.h"
#include "orb/StickyWindow.h"
#include "platform/Workspace.h"

#include <QMouseEvent>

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

void OrbPanel::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(*event);
}

void OrbPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.move(*event))
        emit dragged();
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
