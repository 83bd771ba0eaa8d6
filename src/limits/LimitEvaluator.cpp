#include "limits/LimitEvaluator.h"

#include "categories/Categories.h"

#include <algorithm>

LimitEvaluator::LimitEvaluator(const Categories& categories, Clock clock)
    : m_categories(categories), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
}

void LimitEvaluator::setRules(QList<LimitRule> rules)
{
    m_rules = std::move(rules);
    m_progress.clear();
}

LimitProgress LimitEvaluator::measure(const LimitRule& rule, const QList<AppUsageSummary>& today,
                                      QStringList& categoryOfToday) const
{
    LimitProgress progress{rule, {}, {}, 0};
    // A category wins over an application of the same name; an application
    // id rarely is a word like "Games".
    if (const std::optional<QString> category = m_categories.find(rule.target)) {
        // Each answer may look at an entry file: asked once per application.
        if (categoryOfToday.isEmpty()) {
            for (const AppUsageSummary& app : today)
                categoryOfToday << m_categories.categoryOf(app.bundleID);
        }
        progress.category = *category;
        for (qsizetype i = 0; i < today.size(); ++i) {
            if (categoryOfToday.at(i) == *category)
                progress.used += today.at(i).totalDuration;
        }
        return progress;
    }
    progress.application = rule.target;
    for (const AppUsageSummary& app : today) {
        if (app.bundleID.compare(rule.target, Qt::CaseInsensitive) == 0) {
            progress.used += app.totalDuration;
            progress.application = app.appName;
        }
    }
    return progress;
}

QList<LimitProgress> LimitEvaluator::measure(const QList<AppUsageSummary>& day) const
{
    QList<LimitProgress> progress;
    QStringList categoryOfDay;
    for (const LimitRule& rule : m_rules)
        progress.append(measure(rule, day, categoryOfDay));
    return progress;
}

bool LimitEvaluator::firstTime(const LimitRule& rule, int threshold)
{
    // In one pass: a target is the user's text and may hold a "%1" of its own.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(QString::number(int(rule.kind)), rule.target.toLower(),
                                 QString::number(rule.amount.count()), QString::number(threshold));
    if (m_told.contains(key))
        return false;
    m_told.insert(key);
    return true;
}

QList<LimitEvent> LimitEvaluator::evaluate(const QList<AppUsageSummary>& today)
{
    const TimePoint day = StoredTime::startOfDay(m_clock());
    if (day != m_day) {
        m_day = day;
        m_told.clear();
    }
    QList<LimitEvent> events;
    m_progress = measure(today);
    for (const LimitProgress& progress : std::as_const(m_progress)) {
        const LimitRule& rule = progress.rule;
        if (rule.kind == LimitRule::Kind::Goal) {
            if (progress.left() <= 0 && firstTime(rule, 100))
                events.append({LimitEvent::Kind::GoalReached, progress});
            continue;
        }
        if (progress.left() <= 0) {
            // Both thresholds are passed; the second says all there is.
            const bool reached = firstTime(rule, 100);
            firstTime(rule, 80);
            if (reached)
                events.append({LimitEvent::Kind::LimitReached, progress});
        } else if (progress.fraction() >= nearFraction && firstTime(rule, 80)) {
            events.append({LimitEvent::Kind::NearLimit, progress});
        }
    }
    return events;
}

std::optional<double> LimitEvaluator::timeLeft(const QString& bundleID) const
{
    if (bundleID.isEmpty())
        return std::nullopt;
    std::optional<double> least;
    const QString category = m_categories.categoryOf(bundleID);
    for (const LimitProgress& progress : m_progress) {
        if (progress.rule.kind != LimitRule::Kind::Limit)
            continue;
        const bool holds = progress.category.isEmpty()
                               ? progress.rule.target.compare(bundleID, Qt::CaseInsensitive) == 0
                               : progress.category == category;
        if (holds)
            least = least ? std::min(*least, progress.left()) : progress.left();
    }
    return least;
}
