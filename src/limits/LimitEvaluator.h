#pragma once

#include "limits/LimitEvent.h"
#include "limits/LimitProgress.h"
#include "limits/LimitRule.h"
#include "store/AppUsageSummary.h"
#include "store/StoredTime.h"

#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class Categories;

// Measures today's totals against the limits and goals and says which
// thresholds were crossed since it last looked: 80 % and 100 % of a limit,
// a goal reached. Each is told once per local day; a new day starts over.
// Changing a limit's amount makes it a new limit, told afresh.
class LimitEvaluator final {
public:
    using Clock = std::function<TimePoint()>;

    static constexpr double nearFraction = 0.8;

    // The clock decides the day (the local calendar, read on every call);
    // without one, the system clock.
    LimitEvaluator(const Categories& categories, Clock clock = {});

    void setRules(QList<LimitRule> rules);
    const QList<LimitRule>& rules() const { return m_rules; }

    // today: seconds per application today, the open session included.
    // Returns what was crossed since the last call, in rule order. When a
    // limit is passed whole at once (a limit set below today's use, a start
    // late in the day) only the 100 % is told.
    QList<LimitEvent> evaluate(const QList<AppUsageSummary>& today);

    // Every rule with its progress at the last evaluation.
    const QList<LimitProgress>& progress() const { return m_progress; }
    // Every rule against any day's totals, telling nothing: the dashboard's
    // days past, where kept() says whether the day kept each one.
    QList<LimitProgress> measure(const QList<AppUsageSummary>& day) const;
    // The least time left today under the limits that hold for this
    // application, its own and its category's; negative once over; nothing
    // when no limit holds for it.
    std::optional<double> timeLeft(const QString& bundleID) const;

private:
    // categoryOfToday: the category of each of today's applications, in
    // the same order, worked out once per evaluation.
    LimitProgress measure(const LimitRule& rule, const QList<AppUsageSummary>& today,
                          QStringList& categoryOfToday) const;
    // Whether this threshold of this rule is told for the first time today.
    bool firstTime(const LimitRule& rule, int threshold);

    const Categories& m_categories;
    Clock m_clock;
    QList<LimitRule> m_rules;
    QList<LimitProgress> m_progress;
    TimePoint m_day;
    QSet<QString> m_told;
};
