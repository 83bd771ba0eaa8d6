/*
 * Sets up a fixed-size window that one detail view fills to its edges, and passes the mouse
 * presses, moves and releases that reach the panel itself to a drag helper that acts on this
 * window.
 */
#include "orb/OrbDetailPanel.h"

#include "orb/FloatingWindow.h"
#include "orb/OrbDetailView.h"
#include "orb/OrbPlacement.h"
#include "orb/StickyWindow.h"
#include "platform/Workspace.h"

#include <QMouseEvent>
#include <QVBoxLayout>

// The view gets the panel as its Qt parent, so it is deleted with it.
OrbDetailPanel::OrbDetailPanel(AppTracker& tracker, DataStore& store, Workspace& workspace)
    : m_view(new OrbDetailView(tracker, store, workspace, this)), m_drag(*this)
{
    setObjectName("orbDetailPanel");
    FloatingWindow::configure(*this);
    new StickyWindow(*this, workspace);
    setFixedSize(OrbPlacement::detailWidth, OrbPlacement::detailHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

OrbDetailPanel::~OrbDetailPanel() = default;

// Presses the view leaves alone land here: the background moves the panel.
void OrbDetailPanel::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(*event);
}

void OrbDetailPanel::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(*event);
}

void OrbDetailPanel::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(*event);
}
