// What the views and the notifications say about a limit, in both languages.
#include "categories/Categories.h"
#include "categories/ConfFile.h"
#include "limits/LimitTexts.h"

#include <QtTest>

// Checks the wording that LimitTexts gives in English and Chinese. One test passes it bare
// seconds, the other a LimitEvent filled in by hand, so no evaluator, clock or store takes part.
// Qt Test runs timeLeftText() once for each row of timeLeftText_data(), and each row checks both
// languages against the same number.
class LimitTextsTest final : public QObject {
    Q_OBJECT

private slots:
    void timeLeftText_data();
    void timeLeftText();
    void noticesNameTheTargetInTheUsersLanguage();
};

void LimitTextsTest::timeLeftText_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("minutes left") << 720.0 << "12m left"
                                  << "还剩 12m";
    QTest::newRow("hours left") << 3900.0 << "1h 5m left"
                                << "还剩 1h 5m";
    // A part of a second rounds up, so time that remains does not read as "0s left".
    QTest::newRow("under a second left") << 0.4 << "1s left"
                                         << "还剩 1s";
    // Zero already belongs to the "over" side: a limit used up exactly has nothing left.
    QTest::newRow("just reached") << 0.0 << "over by 0s"
                                  << "超出 0s";
    // The overrun rounds away from zero as well: 0.2 s over reads as 1s, not 0s.
    QTest::newRow("a moment over") << -0.2 << "over by 1s"
                                   << "超出 1s";
    QTest::newRow("over") << -300.0 << "over by 5m"
                          << "超出 5m";
}

void LimitTextsTest::timeLeftText()
{
    QFETCH(double, left);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(LimitTexts::timeLeft(left, false), english);
    QCOMPARE(LimitTexts::timeLeft(left, true), chinese);
}

void LimitTextsTest::noticesNameTheTargetInTheUsersLanguage()
{
    // Games keeps its names; Development is renamed.
    const Categories categories(
        {}, CategorySettings(ConfFile::parse("[categories]\ncategory.Development=Coding\n")));
    using K = LimitRule::Kind;
    // 2880 s of 3600 is 80 %, which leaves the 720 s shown as 12m.
    const LimitEvent near{LimitEvent::Kind::NearLimit,
                          {{K::Limit, "Games", std::chrono::hours(1)}, "Games", {}, 2880}};
    QCOMPARE(LimitTexts::notice(near, categories, false).summary, "Games: 12m left today");
    QCOMPARE(LimitTexts::notice(near, categories, true).summary, "游戏：今天还剩 12m");
    QCOMPARE(LimitTexts::notice(near, categories, false).body,
             "80% of the daily limit of 1h is used.");
    // With no category the application's name is shown, not the rule's "xterm". 2100 s against
    // 1800 is 300 s over, the 5m in the body.
    const LimitEvent over{LimitEvent::Kind::LimitReached,
                          {{K::Limit, "xterm", std::chrono::minutes(30)}, {}, "XTerm", 2100}};
    QCOMPARE(LimitTexts::notice(over, categories, false).summary, "XTerm: over the daily limit");
    QCOMPARE(LimitTexts::notice(over, categories, false).body,
             "The daily limit is 30m; over by 5m.");
    // Used equals the limit exactly, so the text says it is reached, not exceeded.
    const LimitEvent reached{LimitEvent::Kind::LimitReached,
                             {{K::Limit, "xterm", std::chrono::minutes(30)}, {}, "XTerm", 1800}};
    QCOMPARE(LimitTexts::notice(reached, categories, true).summary, "XTerm：已达到每日限额");
    // The event carries the category's key, Development; the summary must show the user's name for
    // it, Coding.
    const LimitEvent goal{LimitEvent::Kind::GoalReached,
                          {{K::Goal, "Coding", std::chrono::hours(4)}, "Development", {}, 14400}};
    QCOMPARE(LimitTexts::notice(goal, categories, false).summary, "Coding: today's goal reached");
    QCOMPARE(LimitTexts::notice(goal, categories, true).body, "今天 4h，每日目标 4h。");
}

QTEST_GUILESS_MAIN(LimitTextsTest)
#include "tst_limit_texts.moc"
