// Limits and goals: the amounts Chronvel.conf may hold, and the evaluator's
// thresholds over a day on a manual clock.
#include "ManualClock.h"
#include "categories/Categories.h"
#include "categories/ConfFile.h"
#include "limits/LimitEvaluator.h"
#include "limits/LimitSettings.h"
#include "store/TzGuard.h"

#include <QtTest>

namespace {

// One moment of a day: what the file says (when it changed), the totals then,
// and what is told.
struct Step {
    // Counted from the start, not from the step before: two steps with 14 happen at the same
    // moment.
    double hoursLater = 0; // since the start of the scenario
    QByteArray conf;       // null: the rules stay as they were
    QString today;         // "xterm=80 chess=30", seconds
    QString told;          // "near:xterm reached:Games goal:Development"
};

// supertux and chess are games, ide is development (renamed Coding), xterm
// and top are filed as System by the user; anything else is Other.
const QByteArray filing("[categories]\nsupertux=Games\nchess=Games\nide=Development\n"
                        "xterm=System\ntop=System\ncategory.Development=Coding\n");

// Turns "xterm=80 chess=30" into two summaries. The id doubles as the display name, so an event
// reads the same whichever of the two it carries. Each pair needs its "=" and a number after it.
QList<AppUsageSummary> totals(const QString& text)
{
    QList<AppUsageSummary> today;
    for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(u'=');
        today.append({parts[0], parts[0], parts[1].toDouble()});
    }
    return today;
}

// Writes the events in the order given, since evaluate() compares the whole string. A category
// appears under its key, so a rule on Coding is described as Development.
QString describe(const QList<LimitEvent>& events)
{
    QStringList told;
    for (const LimitEvent& e : events) {
        const char* kind = e.kind == LimitEvent::Kind::NearLimit      ? "near"
                           : e.kind == LimitEvent::Kind::LimitReached ? "reached"
                                                                      : "goal";
        told << QLatin1String(kind) + u':' +
                    (e.progress.category.isEmpty() ? e.progress.application : e.progress.category);
    }
    return told.join(u' ');
}

} // namespace

// Qt Test keeps column values by meta-type; this declares the list of steps as one for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(QList<Step>)

class LimitsTest final : public QObject {
    Q_OBJECT

private slots:
    void parseAmount_data();
    void parseAmount();
    void aBadAmountWarnsOnce();
    void evaluate_data();
    void evaluate();
    void timeLeftTakesTheTightestLimit();
    void aDayPastIsMeasuredWithoutTelling();
};

void LimitsTest::parseAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds"); // -1: refused
    QTest::newRow("hours") << "4h" << 4 * 3600;
    QTest::newRow("minutes") << "30m" << 1800;
    QTest::newRow("seconds") << "2s" << 2;
    QTest::newRow("combined") << "1h30m" << 5400;
    // Spaces around and between the parts are skipped: 3600 + 1800 + 5.
    QTest::newRow("spaced") << " 1h 30m 5s " << 5405;
    QTest::newRow("capital unit") << "1H" << 3600;
    // A part may exceed what its next larger unit holds; only the sum is bounded.
    QTest::newRow("more minutes than an hour") << "90m" << 5400;
    // 86400 s is the largest amount accepted; the next row is one second more and is refused.
    QTest::newRow("a whole day") << "24h" << 86400;
    QTest::newRow("more than a day") << "24h 1s" << -1;
    QTest::newRow("zero") << "0m" << -1;
    QTest::newRow("no unit") << "30" << -1;
    QTest::newRow("units out of order") << "30m 1h" << -1;
    QTest::newRow("a unit twice") << "1h 1h" << -1;
    QTest::newRow("fraction") << "1.5h" << -1;
    QTest::newRow("unit alone") << "h" << -1;
    QTest::newRow("unknown unit") << "3d" << -1;
    QTest::newRow("negative") << "-5m" << -1;
    QTest::newRow("empty") << "" << -1;
    // The number does not fit in 32 bits. It has to be refused, not wrapped into an amount that
    // looks valid.
    QTest::newRow("huge number") << "99999999999s" << -1;
}

void LimitsTest::parseAmount()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    const std::optional<std::chrono::seconds> amount = LimitSettings::parseAmount(text);
    // -1 can stand for "refused" because accepted amounts are positive, and at most a day fits
    // easily in an int.
    QCOMPARE(amount ? int(amount->count()) : -1, seconds);
}

void LimitsTest::aBadAmountWarnsOnce()
{
    const ConfFile conf = ConfFile::parse("[limits]\nGames = 1h\nxterm = lots\nxterm = 2h\n"
                                          "[goals]\nDevelopment = 4h ; weekdays\nide = 0s\n",
                                          QStringLiteral("Chronvel.conf"));
    // Expected messages are registered before the settings are built, because parsing emits them.
    // Each registration covers one message and fails the test if it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Chronvel.conf line 3: .*xterm=lots"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Chronvel.conf line 7: .*ide=0s"));
    // Any further warning fails the test, a repeat of the two above included; this is what proves
    // "once".
    QTest::failOnWarning(QRegularExpression("."));
    const LimitSettings settings(conf);
    using K = LimitRule::Kind;
    // The comparison includes the order: limits first, then goals.
    const QList<LimitRule> expected{{K::Limit, "Games", std::chrono::hours(1)},
                                    {K::Limit, "xterm", std::chrono::hours(2)},
                                    {K::Goal, "Development", std::chrono::hours(4)}};
    QCOMPARE(settings.rules(), expected);
}

void LimitsTest::evaluate_data()
{
    QTest::addColumn<QList<Step>>("steps");
    const QByteArray xterm100("[limits]\nxterm = 100s\n");

    // With a limit of 100 s, 79 is silent and 80 tells; 95 and 160 lie beyond thresholds already
    // told and stay silent.
    QTest::newRow("80 % and 100 % once each")
        << QList<Step>{{0, xterm100, "xterm=50", ""},         {0, {}, "xterm=79", ""},
                       {0, {}, "xterm=80", "near:xterm"},     {0, {}, "xterm=95", ""},
                       {0, {}, "xterm=100", "reached:xterm"}, {0, {}, "xterm=160", ""}};
    // From 30 to 120 both thresholds are crossed in one evaluation. The 80 % notice is dropped,
    // and does not come later at 130 either.
    QTest::newRow("passed whole at once, only 100 %")
        << QList<Step>{{0, xterm100, "xterm=30", ""},
                       {0, {}, "xterm=120", "reached:xterm"},
                       {0, {}, "xterm=130", ""}};
    // The scenario starts at 10:00, so 13 hours later is still the same day and 14 is midnight.
    // From then on both thresholds can be told again.
    QTest::newRow("a new day starts over")
        << QList<Step>{{0, xterm100, "xterm=100", "reached:xterm"},
                       {13, {}, "xterm=110", ""}, // 23:00 the same day
                       {14, {}, "xterm=0", ""},
                       {14, {}, "xterm=85", "near:xterm"},
                       {15, {}, "xterm=100", "reached:xterm"}};
    // A new amount forgets what was told for the old one: 90 of 200 is silent, 160 of 200 is 80 %
    // and is told again. Lowered to 120 s, the same 160 is past the limit at once.
    QTest::newRow("a changed limit applies")
        << QList<Step>{{0, xterm100, "xterm=85", "near:xterm"},
                       {0, "[limits]\nxterm = 200s\n", "xterm=90", ""},
                       {0, {}, "xterm=160", "near:xterm"},
                       {0, "[limits]\nxterm = 2m\n", "xterm=160", "reached:xterm"},
                       {0, {}, "xterm=170", ""}};
    // The second text is not null, so it replaces the rules with an empty list.
    QTest::newRow("a removed limit is silent")
        << QList<Step>{{0, xterm100, "xterm=50", ""}, {0, "[goals]\n", "xterm=150", ""}};
    // 80 % of 60 s is 48: 30 + 17 is just short, 30 + 18 meets it. xterm is not a game and adds
    // nothing.
    QTest::newRow("a category sums its applications")
        << QList<Step>{{0, "[limits]\nGames = 1m\n", "supertux=30 chess=17 xterm=50", ""},
                       {0, {}, "supertux=30 chess=18 xterm=50", "near:Games"},
                       {0, {}, "supertux=31 chess=29 xterm=50", "reached:Games"}};
    QTest::newRow("a category by its new name and by its Chinese one")
        << QList<Step>{{0, "[limits]\nCoding = 100s\n游戏 = 100s\n", "ide=85 chess=99",
                        "near:Development near:Games"},
                       {0, {}, "ide=100 chess=100", "reached:Development reached:Games"}};
    // xterm counts towards both rules: 90 + 80 is 85 % of System's 200 s, and 90 is 90 % of its
    // own 100 s.
    QTest::newRow("an application's own limit beside its category's")
        << QList<Step>{{0, "[limits]\nSystem = 200s\nxterm = 100s\n", "xterm=90 top=80",
                        "near:System near:xterm"}};
    // The event takes the application's name from the totals, not the spelling in the rule.
    QTest::newRow("an application ignoring case")
        << QList<Step>{{0, "[limits]\nXTERM = 100s\n", "xterm=100", "reached:xterm"}};
    // A goal has no early notice, so 99 of 100 is silent. 24 hours later it is a new day and the
    // goal is told again.
    QTest::newRow("a goal once") << QList<Step>{{0, "[goals]\nCoding = 100s\n", "ide=99", ""},
                                                {0, {}, "ide=100", "goal:Development"},
                                                {0, {}, "ide=300", ""},
                                                {24, {}, "ide=100", "goal:Development"}};
    // The two rules share a target but are tracked apart: at 50 s the goal is met while the limit
    // is only half used.
    QTest::newRow("a limit and a goal on one application") << QList<Step>{
        {0, "[limits]\nxterm = 100s\n[goals]\nxterm = 50s\n", "xterm=50", "goal:xterm"},
        {0, {}, "xterm=100", "reached:xterm"}};
}

void LimitsTest::evaluate()
{
    QFETCH(QList<Step>, steps);
    // Days begin at local midnight. In another zone the 14-hour steps would not fall on the day's
    // change.
    const TzGuard zone("UTC");
    const TimePoint tenAm = TimePoint(std::chrono::seconds(1'714'557'600)); // 2024-05-01 10:00
    ManualClock clock(tenAm);
    const Categories categories({}, CategorySettings(ConfFile::parse(filing)));
    // One evaluator lives through all steps of a row, as its memory of what was told is under
    // test.
    LimitEvaluator evaluator(categories, clock.function());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        clock.set(tenAm + std::chrono::duration_cast<TimePoint::duration>(
                              std::chrono::duration<double>(step.hoursLater * 3600)));
        // Null means "keep the rules"; an empty but non-null text would set none. New rules go in
        // before the evaluation, so they apply to this step's totals.
        if (!step.conf.isNull())
            evaluator.setRules(LimitSettings(ConfFile::parse(step.conf)).rules());
        const QString told = describe(evaluator.evaluate(totals(step.today)));
        QVERIFY2(told == step.told,
                 qPrintable(QStringLiteral("step %1 told \"%2\", expected \"%3\"")
                                .arg(i)
                                .arg(told, step.told)));
    }
}

void LimitsTest::timeLeftTakesTheTightestLimit()
{
    const Categories categories({}, CategorySettings(ConfFile::parse(filing)));
    LimitEvaluator evaluator(categories);
    evaluator.setRules(LimitSettings(ConfFile::parse("[limits]\nxterm=10m\nSystem=20m\nGames=1h\n"
                                                     "[goals]\nnotes=1h\n"))
                           .rules());
    // timeLeft() answers from the totals of the latest evaluation, so this call has to come first.
    evaluator.evaluate(totals("xterm=300 top=720"));
    QCOMPARE(evaluator.timeLeft(QStringLiteral("xterm")), 180.0); // System: 1200 - 1020
    // top has no limit of its own; its category's remainder applies.
    QCOMPARE(evaluator.timeLeft(QStringLiteral("top")), 180.0);
    QCOMPARE(evaluator.timeLeft(QStringLiteral("chess")), 3600.0);       // not used today
    QCOMPARE(evaluator.timeLeft(QStringLiteral("notes")), std::nullopt); // a goal is no limit
    QCOMPARE(evaluator.timeLeft(QString()), std::nullopt);
    evaluator.evaluate(totals("xterm=700 top=720"));
    // xterm's own limit is over by 100 s, System by 1420 - 1200 = 220. The lower figure wins, and
    // it is not cut off at zero.
    QCOMPARE(evaluator.timeLeft(QStringLiteral("xterm")), -220.0);
}

void LimitsTest::aDayPastIsMeasuredWithoutTelling()
{
    const Categories categories({}, CategorySettings(ConfFile::parse(filing)));
    LimitEvaluator evaluator(categories);
    evaluator.setRules(
        LimitSettings(ConfFile::parse("[limits]\nGames=1m\nxterm=1m\n[goals]\nCoding=2m\n"))
            .rules());
    // Gives one result per rule, in the rules' order: Games, xterm, Coding. The indexes below rely
    // on that.
    const QList<LimitProgress> day =
        evaluator.measure(totals("chess=40 supertux=30 ide=120 xterm=60"));
    QCOMPARE(day.size(), 3);
    QCOMPARE(day[0].used, 70.0);
    QVERIFY(!day[0].kept()); // 70 s of games against 60
    QVERIFY(day[1].kept());  // exactly the limit is within it
    QVERIFY(day[2].kept());  // the goal reached
    // Rules without any use still get an entry, so the goal stays at index 2; 119 s of 120 does
    // not keep it.
    QVERIFY(!evaluator.measure(totals("ide=119"))[2].kept());
    // Nothing was told: today's evaluation tells it all.
    QCOMPARE(describe(evaluator.evaluate(totals("chess=40 supertux=30"))), "reached:Games");
}

QTEST_GUILESS_MAIN(LimitsTest)
#include "tst_limits.moc"
