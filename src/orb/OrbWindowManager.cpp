#include "orb/OrbWindowManager.h"

#include "detail/OrbDetailPanel.h"
#include "detail/OrbDetailView.h"
#include "floating/OrbPlacement.h"
#include "orb/OrbPanel.h"
#include "platform/memory/FreeMemory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

OrbWindowManager::OrbWindowManager(AppTracker& tracker, DataStore& store, FocusSource& focus,
                                   ScreenArea screenArea, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_store(store), m_focus(focus),
      m_screenArea(screenArea ? std::move(screenArea) : ScreenArea(availableArea))
{}

OrbWindowManager::~OrbWindowManager() = default;

std::optional<QRect> OrbWindowManager::availableArea(std::optional<QPoint> point)
{
    QScreen* screen = point ? QGuiApplication::screenAt(*point) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

void OrbWindowManager::setup()
{
    m_orbPanel = std::make_unique<OrbPanel>(m_tracker, m_focus);
    m_orbPanel->placeAt(OrbPlacement::orbOrigin(m_screenArea(std::nullopt)));
    connect(m_orbPanel.get(), &OrbPanel::clicked, this, &OrbWindowManager::toggleDetail);
    // Runs after the event that moved the orb has been handled.
    connect(
        m_orbPanel.get(), &OrbPanel::dragged, this,
        [this] {
            if (m_isDetailVisible)
                hideDetail();
        },
        Qt::QueuedConnection);
    m_orbPanel->show();
}

void OrbWindowManager::teardown()
{
    if (m_orbPanel)
        m_orbPanel->close();
    if (m_detailPanel)
        m_detailPanel->close();
    m_orbPanel.reset();
    m_detailPanel.reset();
}

void OrbWindowManager::toggleDetail()
{
    if (m_isDetailVisible)
        hideDetail();
    else
        showDetail();
}

// The panel is placed against the screen that holds the orb's centre, so that
// on a second monitor it opens beside the orb.
void OrbWindowManager::showDetail()
{
    if (!m_orbPanel)
        return;
    if (!m_detailPanel) {
        m_detailPanel = std::make_unique<OrbDetailPanel>(m_tracker, m_store, m_focus);
        OrbDetailView* view = m_detailPanel->view();
        connect(view, &OrbDetailView::hideRequested, this, &OrbWindowManager::hideDetail);
        connect(view, &OrbDetailView::quitRequested, QCoreApplication::instance(),
                &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // By the ball and the panel's body: neither window's margin counts.
    const QRect orb = m_orbPanel->bodyGeometry();
    const QPoint centre(orb.x() + orb.width() / 2, orb.y() + orb.height() / 2);
    const QRect frame = OrbPlacement::detailFrame(orb, m_screenArea(centre));
    m_detailPanel->view()->setOrbSide(frame.bottom() < orb.top() ? Qt::BottomEdge : Qt::TopEdge);
    m_detailPanel->setBodyGeometry(frame);
    m_detailPanel->show();
    m_detailPanel->raise();
    setDetailVisible(true);
}

void OrbWindowManager::hideDetail()
{
    if (m_detailPanel && m_detailPanel->isVisible()) {
        m_detailPanel->hide();
        // Once the hide has been handled, the hidden panel gives back its
        // window's pixels; what the open panel allocated (its rows, icons,
        // images) has been dropped by then as well.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_detailPanel && !m_isDetailVisible)
                    m_detailPanel->releaseWindow();
                returnFreeMemory();
            },
            Qt::QueuedConnection);
    }
    setDetailVisible(false);
}

void OrbWindowManager::setDetailVisible(bool visible)
{
    m_isDetailVisible = visible;
    emit changed();
}
