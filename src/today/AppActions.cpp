/*
 * Turns the shared actions into calls: the toggle goes to the tracker and the dashboard action to
 * the callback given at construction, while quit is left for outside listeners. The tracker is
 * held by reference and must outlive this object's use of it.
 */
#include "today/AppActions.h"

#include "support/Dashboard.h"
#include "support/text/L10n.h"
#include "tracking/AppTracker.h"

#include <QAction>

namespace {

QString tr2(const char* chinese, const char* english)
{
    return QString::fromUtf8(L10n::isChinese() ? chinese : english);
}

} // namespace

AppActions::AppActions(AppTracker& tracker, OpenDashboard openDashboard, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_openDashboard(std::move(openDashboard)),
      m_toggle(new QAction(this)), m_dashboard(new QAction(this)), m_quit(new QAction(this))
{
    m_toggle->setObjectName(QStringLiteral("toggle"));
    m_toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_dashboard->setObjectName(QStringLiteral("dashboard"));
    m_dashboard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_quit->setObjectName(QStringLiteral("quit"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_toggle, &QAction::triggered, this, &AppActions::toggle);
    connect(m_dashboard, &QAction::triggered, this, &AppActions::showDashboard);
    // Comes last, since it needs the actions and the tracker; without it they would have no text
    // until a view asks.
    retranslate();
}

AppActions::~AppActions() = default;

void AppActions::retranslate()
{
    m_toggle->setText(m_tracker.isTracking() ? tr2("⏸  暂停追踪", "⏸  Pause")
                                             : tr2("▶  继续追踪", "▶  Resume"));
    m_dashboard->setText(tr2("打开数据看板", "Open Dashboard"));
    m_quit->setText(tr2("退出 Chronvel", "Quit Chronvel"));
}

void AppActions::toggle()
{
    if (m_tracker.isTracking())
        m_tracker.stopTracking();
    else
        m_tracker.startTracking();
}

void AppActions::showDashboard()
{
    // An invalid address is dropped silently. The callback must not be empty, as calling an empty
    // std::function throws.
    if (const QUrl url = Dashboard::url(); url.isValid())
        m_openDashboard(url);
}
