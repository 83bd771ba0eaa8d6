#pragma once

#include "limits/LimitEvaluator.h"
#include "store/AppUsageSummary.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class AppTracker;
class Categories;

// Keeps the limits and goals up to date with today's use and tells each
// crossed threshold once. Today's figures are the tracker's (the last read
// of the file, with the open session at its running length), measured on the
// tracker's tick at most once a second and when a new read arrives. What the
// views need comes from here.
class LimitMonitor final : public QObject {
    Q_OBJECT
public:
    using Notify = std::function<void(const LimitEvent& event)>;

    LimitMonitor(AppTracker& tracker, const Categories& categories, Notify notify,
                 LimitEvaluator::Clock clock = {}, QObject* parent = nullptr);

    // Follows the tracker from now on. Until then nothing is read or
    // measured: start-up's first frame does not wait on the store.
    void start();
    // New limits and goals (or new categories behind them): measured at once
    // once started.
    void setRules(QList<LimitRule> rules);
    // Measures now rather than at the next tick.
    void evaluateNow();

    const LimitEvaluator& evaluator() const { return m_evaluator; }
    // Today's totals per application as last measured, the open session included.
    const QList<AppUsageSummary>& today() const { return m_today; }

    // "12m left" / "over by 5m" beside an application under a limit, in the
    // user's language (read afresh); nothing without a limit.
    std::optional<QString> timeLeftText(const QString& bundleID) const;
    // The frontmost application is within warningSeconds of a limit, or over.
    bool frontmostNearLimit() const;
    static constexpr double warningSeconds = 10 * 60;

signals:
    // After every measurement; views re-read what they show.
    void changed();

private:
    AppTracker& m_tracker;
    LimitEvaluator m_evaluator;
    Notify m_notify;
    QList<AppUsageSummary> m_today;
    QTimer m_throttle;
    bool m_started = false;
};
