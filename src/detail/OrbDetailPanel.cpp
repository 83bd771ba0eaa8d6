#include "detail/OrbDetailPanel.h"

#include "detail/OrbDetailView.h"
#include "floating/FloatingWindow.h"
#include "floating/OrbPlacement.h"
#include "floating/StickyWindow.h"
#include "platform/Workspace.h"

#include <QMouseEvent>
#include <QVBoxLayout>

OrbDetailPanel::OrbDetailPanel(AppTracker& tracker, DataStore& store, Workspace& workspace)
    : m_workspace(workspace), m_view(new OrbDetailView(tracker, store, workspace, this)),
      m_drag(*this)
{
    setObjectName("orbDetailPanel");
    FloatingWindow::configure(*this);
    new StickyWindow(*this, workspace);
    setFixedSize(OrbPlacement::detailWidth, OrbPlacement::detailHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    setAttribute(Qt::WA_TranslucentBackground);
    connect(&workspace, &Workspace::compositingChanged, this, &OrbDetailPanel::applyOutline);
    // The content grows and shrinks with today's list.
    if (auto* content = m_view->findChild<QWidget*>(QStringLiteral("content")))
        content->installEventFilter(this);
    applyOutline();
}

bool OrbDetailPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        applyOutline();
    return QWidget::eventFilter(watched, event);
}

void OrbDetailPanel::applyOutline()
{
    if (m_workspace.isCompositing())
        clearMask();
    else
        setMask(QRegion(m_view->contentRect().translated(m_view->pos())));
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
