#include "limits/LimitTexts.h"

#include "categories/Categories.h"
#include "support/text/TimeFormatter.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole seconds, so that "over by" never shows a fraction's rounding as 0s
// while the user is already past the limit. A whole number of hours reads as
// the user wrote the limit ("1h", not "1h 0m").
QString amount(double seconds)
{
    QString text = TimeFormatter::compact(std::ceil(std::max(seconds, 0.0)));
    if (text.endsWith(QLatin1String("h 0m")))
        text.chop(3);
    return text;
}

} // namespace

QString LimitTexts::timeLeft(double secondsLeft, bool chinese)
{
    if (secondsLeft > 0)
        return chinese ? QStringLiteral("还剩 %1").arg(amount(secondsLeft))
                       : QStringLiteral("%1 left").arg(amount(secondsLeft));
    return chinese ? QStringLiteral("超出 %1").arg(amount(-secondsLeft))
                   : QStringLiteral("over by %1").arg(amount(-secondsLeft));
}

LimitTexts::Notice LimitTexts::notice(const LimitEvent& event, const Categories& categories,
                                      bool chinese)
{
    const LimitProgress& p = event.progress;
    const QString name =
        p.category.isEmpty() ? p.application : categories.name(p.category, chinese);
    const QString limit = amount(p.amount());
    switch (event.kind) {
    case LimitEvent::Kind::NearLimit:
        if (chinese)
            return {QStringLiteral("%1：今天还剩 %2").arg(name, amount(p.left())),
                    QStringLiteral("每日限额 %1 已用去 80%。").arg(limit)};
        return {QStringLiteral("%1: %2 left today").arg(name, amount(p.left())),
                QStringLiteral("80% of the daily limit of %1 is used.").arg(limit)};
    case LimitEvent::Kind::LimitReached:
        // Told late (a start past the limit, a limit lowered), it says by how much.
        if (-p.left() >= 60)
            return chinese ? Notice{QStringLiteral("%1：已超出每日限额").arg(name),
                                    QStringLiteral("每日限额 %1，已超出 %2。")
                                        .arg(limit, amount(-p.left()))}
                           : Notice{QStringLiteral("%1: over the daily limit").arg(name),
                                    QStringLiteral("The daily limit is %1; over by %2.")
                                        .arg(limit, amount(-p.left()))};
        return chinese ? Notice{QStringLiteral("%1：已达到每日限额").arg(name),
                                QStringLiteral("每日限额 %1 已用完。").arg(limit)}
                       : Notice{QStringLiteral("%1: daily limit reached").arg(name),
                                QStringLiteral("The daily limit of %1 is used up.").arg(limit)};
    case LimitEvent::Kind::GoalReached:
        if (chinese)
            return {QStringLiteral("%1：今天的目标已达成").arg(name),
                    QStringLiteral("今天 %1，每日目标 %2。").arg(amount(p.used), limit)};
        return {QStringLiteral("%1: today's goal reached").arg(name),
                QStringLiteral("%1 today; the daily goal is %2.").arg(amount(p.used), limit)};
    }
    return {};
}
