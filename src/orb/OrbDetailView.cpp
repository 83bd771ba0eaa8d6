#include "orb/OrbDetailView.h"

// Content comes with the detail panel work; until then the panel is empty.
OrbDetailView::OrbDetailView(AppTracker& tracker, DataStore& store, Workspace& workspace,
                             QWidget* parent)
    : QWidget(parent), m_tracker(tracker), m_store(store), m_workspace(workspace)
{
    setFixedSize(240, 360);
}

OrbDetailView::~OrbDetailView() = default;
