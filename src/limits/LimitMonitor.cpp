#include "limits/LimitMonitor.h"

#include "limits/LimitTexts.h"
#include "store/DataStore.h"
#include "support/text/L10n.h"
#include "tracking/AppTracker.h"

LimitMonitor::LimitMonitor(AppTracker& tracker, DataStore& store, const Categories& categories,
                           Notify notify, LimitEvaluator::Clock clock, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_store(store), m_evaluator(categories, clock),
      m_clock(clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); }),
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
    connect(&m_tracker, &AppTracker::sessionChanged, this, &LimitMonitor::sessionChanged);
    readStored();
    evaluateNow();
}

void LimitMonitor::setRules(QList<LimitRule> rules)
{
    m_evaluator.setRules(std::move(rules));
    if (m_started)
        evaluateNow();
}

void LimitMonitor::sessionChanged()
{
    // A session opened (no row yet) or closed (queued, so the store counts
    // it): the store's totals are today without the open session. The
    // signal for the open session's first stored row is not such a moment:
    // its length would be counted twice.
    const std::optional<AppSession>& open = m_tracker.currentSession();
    if (!open || !open->id)
        readStored();
}

void LimitMonitor::readStored()
{
    m_stored = m_store.todayUsage();
    m_storedDay = StoredTime::startOfDay(m_clock());
}

void LimitMonitor::evaluateNow()
{
    // Past midnight the tracker ends the session and the store is read
    // again then; this covers a day begun with nothing open.
    if (StoredTime::startOfDay(m_clock()) != m_storedDay)
        readStored();
    m_today = m_stored;
    if (m_tracker.currentSession() && m_tracker.sessionDuration() > 0) {
        const QString& id = m_tracker.currentBundleID();
        const auto app = std::find_if(m_today.begin(), m_today.end(),
                                      [&](const AppUsageSummary& a) { return a.bundleID == id; });
        if (app != m_today.end())
            app->totalDuration += m_tracker.sessionDuration();
        else
            m_today.append({id, m_tracker.currentAppName(), m_tracker.sessionDuration()});
    }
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
