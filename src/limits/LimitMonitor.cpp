#include "limits/LimitMonitor.h"

#include "limits/LimitTexts.h"
#include "support/text/L10n.h"
#include "tracking/AppTracker.h"

LimitMonitor::LimitMonitor(AppTracker& tracker, const Categories& categories, Notify notify,
                           LimitEvaluator::Clock clock, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_evaluator(categories, std::move(clock)),
      m_notify(std::move(notify))
{
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(1000);
    connect(&m_throttle, &QTimer::timeout, this, &LimitMonitor::evaluateNow);
}

void LimitMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    // The tracker publishes every second and several times per switch; one
    // measurement a second is all a limit needs.
    connect(&m_tracker, &AppTracker::changed, &m_throttle, [this] {
        if (!m_throttle.isActive())
            m_throttle.start();
    });
    // New figures read from the file (a session that ended is in the
    // tracker's figures at once).
    connect(&m_tracker, &AppTracker::todayUsageChanged, this, &LimitMonitor::evaluateNow);
    evaluateNow();
}

void LimitMonitor::setRules(QList<LimitRule> rules)
{
    m_evaluator.setRules(std::move(rules));
    if (m_started)
        evaluateNow();
}

void LimitMonitor::evaluateNow()
{
    // The open session at its current length, once; nothing here waits on
    // the file.
    m_today = m_tracker.todayUsage();
    const QList<LimitEvent> events = m_evaluator.evaluate(m_today);
    if (m_notify) {
        for (const LimitEvent& event : events)
            m_notify(event);
    }
    emit changed();
}

std::optional<QString> LimitMonitor::timeLeftText(const QString& bundleID) const
{
    const std::optional<double> left = m_evaluator.timeLeft(bundleID);
    if (!left)
        return std::nullopt;
    return LimitTexts::timeLeft(*left, L10n::isChinese());
}

bool LimitMonitor::frontmostNearLimit() const
{
    if (!m_tracker.currentSession())
        return false;
    const std::optional<double> left = m_evaluator.timeLeft(m_tracker.currentBundleID());
    return left && *left <= warningSeconds;
}
