#include "detail/OrbDetailView.h"

#include "detail/AppIcon.h"
#include "detail/CloseButton.h"
#include "detail/CurrentAppSection.h"
#include "detail/DetailFooter.h"
#include "detail/DetailHeader.h"
#include "detail/DividerLine.h"
#include "detail/FooterButton.h"
#include "detail/TodaySection.h"
#include "floating/ViewGeometry.h"
#include "platform/FocusSource.h"
#include "store/DataStore.h"
#include "support/Colors.h"
#include "support/SemanticColors.h"
#include "support/text/L10n.h"
#include "tracking/AppTracker.h"
#include "tracking/UserActions.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QSize panelSize(ViewGeometry::panelWidth, ViewGeometry::panelHeight);

} // namespace

OrbDetailView::OrbDetailView(AppTracker& tracker, DataStore& store, FocusSource& focus,
                             QWidget* parent)
    : QWidget(parent), m_tracker(tracker), m_store(store), m_focus(focus),
      m_content(new QWidget(this)), m_header(new DetailHeader(m_content)),
      m_currentApp(new CurrentAppSection(m_content)), m_today(new TodaySection(focus, m_content)),
      m_footer(new DetailFooter(m_content))
{
    m_content->setObjectName(QStringLiteral("content"));
    m_header->setObjectName(QStringLiteral("header"));
    m_currentApp->setObjectName(QStringLiteral("currentApp"));
    m_today->setObjectName(QStringLiteral("today"));
    m_footer->setObjectName(QStringLiteral("footer"));

    auto* pulseLine = new DividerLine(m_content);
    pulseLine->setObjectName(QStringLiteral("headerDivider"));
    pulseLine->setOverlay(SemanticColors::withOpacity(Colors::pulse(), 0.3));

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(pulseLine);
    column->addWidget(m_currentApp);
    column->addWidget(new DividerLine(m_content));
    column->addWidget(m_today);
    column->addWidget(new DividerLine(m_content));
    column->addWidget(m_footer);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_outer->addWidget(m_content, 0, Qt::AlignTop);
    resize(panelSize);

    connect(m_header->closeButton(), &QAbstractButton::clicked, this,
            &OrbDetailView::hideRequested);
    connect(m_footer->pauseButton(), &QAbstractButton::clicked, this,
            [this] { UserActions::togglePause(m_tracker); });
    connect(m_footer->dashboardButton(), &QAbstractButton::clicked, this,
            &OrbDetailView::openDashboard);
    connect(m_footer->quitButton(), &QAbstractButton::clicked, this, &OrbDetailView::quitRequested);

    // A session opens after the change that names its application: both
    // are followed. A hidden panel catches up when it is shown again.
    for (auto signal : {&AppTracker::changed, &AppTracker::sessionChanged})
        connect(&m_tracker, signal, this, [this] {
            if (isVisible())
                refreshLive();
        });

    connect(&m_tracker, &AppTracker::todayUsageChanged, this, [this] {
        if (isVisible())
            showToday();
    });
    m_reloadTimer.setInterval(defaultReloadInterval);
    connect(&m_reloadTimer, &QTimer::timeout, this, &OrbDetailView::reload);

    connect(&m_focus, &FocusSource::limitationChanged, this, [this] {
        refreshNotice();
        refreshLive();
    });
    connect(&m_store, &DataStore::noticeChanged, this, &OrbDetailView::refreshNotice);

    m_header->setTracking(false);
    m_header->setSavingProblem(m_store.savingProblem());
    connect(&m_store, &DataStore::savingProblemChanged, this,
            [this] { m_header->setSavingProblem(m_store.savingProblem()); });
    refreshLive();
    refreshNotice();
}

// Why the figures may be incomplete, and what opening the file repaired,
// said where the user looks.
void OrbDetailView::refreshNotice()
{
    QStringList lines;
    if (const QString limitation = m_focus.limitation(); !limitation.isEmpty())
        lines << limitation;
    if (const QString notice = m_store.notice().text(L10n::isChinese()); !notice.isEmpty())
        lines << notice;
    m_header->setNotice(lines.join(QLatin1Char('\n')));
}

OrbDetailView::~OrbDetailView() = default;

QSize OrbDetailView::sizeHint() const
{
    return panelSize;
}

void OrbDetailView::setOrbSide(Qt::Edge edge)
{
    m_outer->setAlignment(m_content, edge == Qt::BottomEdge ? Qt::AlignBottom : Qt::AlignTop);
}

QRect OrbDetailView::contentRect() const
{
    return m_content->geometry();
}

void OrbDetailView::reload()
{
    // The figures shown are the last read; the new ones follow when read.
    m_tracker.refreshToday();
    showToday();
}

void OrbDetailView::showToday()
{
    // The open session counts at its current length, once.
    m_todayUsage = m_tracker.todayUsage();
    m_today->retranslate();
    m_today->setUsage(m_todayUsage);
    // The current application may have gained or lost its icon since.
    m_currentApp->setApplication(m_shownName, m_focus.applicationIcon(m_shownBundleID));
    emit reloaded();
}

void OrbDetailView::refreshLive()
{
    const bool tracking = m_tracker.isTracking();
    if (tracking != m_shownTracking) {
        m_shownTracking = tracking;
        m_header->setTracking(tracking);
        m_footer->setTracking(tracking);
    }
    // The footer's toggle keeps offering a pause while away: an absence ends
    // by itself and is not the user's to resume.
    if (m_tracker.isAway() != m_shownAway) {
        m_shownAway = m_tracker.isAway();
        m_header->setAway(m_shownAway);
    }
    // With nothing active the tracker still holds the last application,
    // whose session has ended: the panel shows none. Nor while the desktop
    // hides the active window: whatever the tracker last heard is not
    // what is in front now.
    const bool blind = !m_focus.limitation().isEmpty();
    m_header->setBlind(blind);
    const bool nothing =
        tracking && (blind || (!m_tracker.isAway() && !m_tracker.currentSession()));
    m_header->setNothingActive(nothing);
    const QString bundleID = nothing ? QString() : m_tracker.currentBundleID();
    const QString name =
        nothing ? QString() : m_focus.applicationName(bundleID, m_tracker.currentAppName());
    // The icon search walks the running applications, so it runs when the
    // application changes, not on every tick.
    if (bundleID != m_shownBundleID || name != m_shownName) {
        m_shownBundleID = bundleID;
        m_shownName = name;
        m_currentApp->setApplication(m_shownName, m_focus.applicationIcon(m_shownBundleID));
    }
    m_currentApp->setDuration(nothing ? 0.0 : m_tracker.sessionDuration());
}

void OrbDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Labels are built in the language of the moment each time the panel
    // opens.
    m_header->setTracking(m_tracker.isTracking());
    m_header->setAway(m_tracker.isAway());
    m_footer->setTracking(m_tracker.isTracking());
    m_shownTracking = m_tracker.isTracking();
    m_shownAway = m_tracker.isAway();
    refreshLive();
    reload();
    m_reloadTimer.start();
}

void OrbDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_reloadTimer.stop();
}

void OrbDetailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(m_content->geometry());
    painter.fillRect(box, Colors::adaptiveBackground(palette()));
    // A 1 pt outline centred on the edge, square corners.
    painter.setRenderHint(QPainter::Antialiasing);
    QPen outline(SemanticColors::withOpacity(Colors::pulse(), 0.2), 1.0);
    outline.setCapStyle(Qt::FlatCap);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
}

void OrbDetailView::openDashboard()
{
    // The panel goes first, so it is out of the way even when nothing opens.
    emit hideRequested();
    UserActions::openDashboard(m_focus);
}
