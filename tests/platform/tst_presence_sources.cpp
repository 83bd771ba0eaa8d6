/*
 * Replays short scripts of presence events and compares the signals that come out with an expected
 * text, without waiting for real time or real input. The steps of a data row go either to two fake
 * sources behind a PresenceMonitor or, as idle samples, to an IdleWatch, and record() turns each
 * away or back signal into a log entry. Instants are made by at() and turned back by secondsOf(),
 * so the tables can use small numbers of seconds. The settings test writes a configuration file
 * instead and checks the value read and the warnings given.
 */
#include "FakePresenceSource.h"
#include "platform/PresenceMonitor.h"
#include "platform/presence/IdleWatch.h"
#include "platform/presence/PresenceSettings.h"

#include <QtTest>

using namespace std::chrono;
using SteadyPoint = steady_clock::time_point;

namespace {

// at(5) lies 1005 s after the clock's epoch. The offset keeps an early time positive even after a
// long idle span is taken off: 10 s less 300 s is still 710 s past the epoch.
SteadyPoint at(double seconds)
{
    return SteadyPoint(duration_cast<steady_clock::duration>(duration<double>(1000 + seconds)));
}

double secondsOf(SteadyPoint t)
{
    // The inverse of at(), as a double: QString::arg() prints whole seconds without decimals,
    // which the expected texts count on.
    return duration<double>(t - at(0)).count();
}

// Every away/back of an emitter as "away@t" / "back@t".
template <typename Emitter> QStringList record(Emitter* emitter, QStringList& log)
{
    // The lambdas hold log by reference and have no context object, so the connections last as
    // long as the emitter. No signal may come once log is gone.
    QObject::connect(emitter, &Emitter::away,
                     [&log](SteadyPoint t) { log << QStringLiteral("away@%1").arg(secondsOf(t)); });
    QObject::connect(emitter, &Emitter::back,
                     [&log](SteadyPoint t) { log << QStringLiteral("back@%1").arg(secondsOf(t)); });
    return log;
}

} // namespace

class PresenceSourcesTest : public QObject {
    Q_OBJECT
private slots:
    // Steps "a-5" (source a away, last use at 5), "b+9" (b back at 9).
    void monitorCombinesSources_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("emitted");
        QTest::newRow("one source") << "a-5 a+9"
                                    << "away@5 back@9";
        // The absence starts with the first source to leave, at 5, and ends with the last to
        // return, at 12; a coming back at 9 changes nothing while b is away.
        QTest::newRow("second source away meanwhile: back when both are") << "a-5 b-7 a+9 b+12"
                                                                          << "away@5 back@12";
        QTest::newRow("the earlier return does not end it") << "a-5 b-6 b+8 a+20"
                                                            << "away@5 back@20";
        // a+3 comes while nobody is away and is dropped. The repeated a-6 neither starts a second
        // absence nor moves the start from 5.
        QTest::newRow("back without away is noise") << "a+3 a-5 a-6 a+9"
                                                    << "away@5 back@9";
        QTest::newRow("two absences") << "a-1 a+2 b-3 b+4"
                                      << "away@1 back@2 away@3 back@4";
    }
    void monitorCombinesSources()
    {
        QFETCH(QString, steps);
        QFETCH(QString, emitted);
        PresenceMonitor monitor;
        FakePresenceSource a, b;
        monitor.addSource(&a);
        monitor.addSource(&b);
        QStringList log;
        record(&monitor, log);
        // A step is one letter for the source, one sign and then the time: b+12 makes b come back
        // at 12.
        for (const QString& step : steps.split(' ')) {
            FakePresenceSource& source = step[0] == 'a' ? a : b;
            const double t = step.mid(2).toDouble();
            if (step[1] == '-')
                source.goAway(at(t));
            else
                source.comeBack(at(t));
        }
        QCOMPARE(log.join(' '), emitted);
        // Away is expected when the text has one more away than back. The present rows all end
        // with a back, so they expect false.
        QCOMPARE(monitor.isAway(), emitted.count("away") > emitted.count("back"));
    }

    void monitorForgetsADestroyedSource()
    {
        PresenceMonitor monitor;
        // On the heap because it has to go while the monitor is still alive.
        auto* source = new FakePresenceSource;
        monitor.addSource(source);
        // The monitor passes the session state on to a source it already has, which the next check
        // reads back from the fake.
        monitor.setSessionOpen(true);
        QVERIFY(source->sessionOpen);
        source->goAway(at(1));
        QVERIFY(monitor.isAway());
        // The source goes without a comeBack(), so the monitor has to notice the destruction
        // itself and drop it from those away.
        delete source; // must not leave us away for ever
        QVERIFY(!monitor.isAway());
    }

    // Samples "idle@now" in seconds; "inhibited"/"free" set the inhibitor;
    // "late" holds the inhibitor's answer until "answer".
    void idleWatch_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("emitted");
        // 299 s is one short of the threshold of 300.
        QTest::newRow("below the threshold") << "2@10 299@400"
                                             << "";
        // At 400 with 300 s idle the last input was at 100, which is the time reported, not 400.
        // The samples at 405 and 420 belong to the same absence. At 433 with 3 s idle the new
        // input was at 430.
        QTest::newRow("cut back to the last input, back at the first new one")
            << "300@400 305@405 320@420 3@433"
            << "away@100 back@430";
        // Held from 400 to 700: the threshold runs again from 700.
        QTest::newRow("inhibitor held (media playing), then idle")
            << "inhibited 300@400 600@700 free 605@705 899@999 905@1005"
            << "away@700";
        QTest::newRow("inhibitor released, input soon after")
            << "inhibited 300@400 600@700 free 610@710 1@711"
            << "";
        // At 600 only 200 s have passed since the hold seen at 400. The second hold, seen at 800,
        // starts the count again, and 1100 is exactly 300 s later.
        QTest::newRow("inhibitor released and taken again")
            << "inhibited 300@400 free 500@600 inhibited 700@800 free 1000@1100"
            << "away@800";
        // The sample at 401 shows input at 400, so the answer to the question asked before it has
        // to be ignored.
        QTest::newRow("input while the inhibitor question is out") << "late 300@400 1@401 answer"
                                                                   << "";
        // The delay does not move the start: it is still 400 less 300.
        QTest::newRow("late answer, no input") << "late 300@400 answer"
                                               << "away@100";
        // The idle counter starts again at 299, so the two stretches of 299 s must not be added
        // up.
        QTest::newRow("a screen saver reset counts as input") << "299@299 1@300 299@598"
                                                              << "";
    }
    void idleWatch()
    {
        QFETCH(QString, steps);
        QFETCH(QString, emitted);
        // The numbers in the rows are worked out for this threshold of 300 s.
        IdleWatch watch(seconds(300));
        bool inhibited = false;
        bool late = false;
        IdleWatch::Answer pending;
        // The watch asks through a callback and may get its answer at once or later. In late mode
        // the callback is stored, so an answer step is valid only after a sample that made the
        // watch ask.
        watch.setInhibitQuery([&](IdleWatch::Answer answer) {
            if (late)
                pending = std::move(answer);
            else
                answer(inhibited);
        });
        QStringList log;
        record(&watch, log);
        for (const QString& step : steps.split(' ')) {
            // Changes only what the next answer will say; the watch is not told.
            if (step == "inhibited" || step == "free")
                inhibited = step == "inhibited";
            else if (step == "late")
                late = true;
            else if (step == "answer")
                pending(inhibited);
            else
                watch.sample(duration_cast<milliseconds>(
                                 duration<double>(step.section('@', 0, 0).toDouble())),
                             at(step.section('@', 1).toDouble()));
        }
        QCOMPARE(log.join(' '), emitted);
    }

    void idleSetting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("warns");
        // A null array means that no file is written at all, which an empty one would not.
        QTest::newRow("no file") << QByteArray() << 300 << false;
        QTest::newRow("other keys only") << QByteArray("[tracking]\nfoo=1\n") << 300 << false;
        QTest::newRow("set") << QByteArray("[tracking]\nidleSeconds=3\n") << 3 << false;
        // Zero is a valid setting, kept as it is and without a warning; it does not fall back to
        // 300.
        QTest::newRow("off") << QByteArray("[tracking]\nidleSeconds=0\n") << 0 << false;
        QTest::newRow("not a number") << QByteArray("[tracking]\nidleSeconds=ten\n") << 300 << true;
        // Unusable values give the default of 300 and a warning, so a mistake in the file does not
        // go unseen.
        QTest::newRow("negative") << QByteArray("[tracking]\nidleSeconds=-5\n") << 300 << true;
        QTest::newRow("fraction") << QByteArray("[tracking]\nidleSeconds=2.5\n") << 300 << true;
        QTest::newRow("wrong group") << QByteArray("[other]\nidleSeconds=3\n") << 300 << false;
    }
    void idleSetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, seconds);
        QFETCH(bool, warns);
        QTemporaryDir dir;
        const QString path = dir.filePath("Chronvel.conf");
        if (!file.isNull()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        // Has to be set before the settings are read. It also demands the message: the test fails
        // if the warning does not come.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("idleSeconds=.* is not a number of seconds"));
        // Turns every other warning into a failure, so the rows with warns false prove silence. A
        // message expected above is taken out first.
        QTest::failOnWarning(QRegularExpression(".*"));
        QCOMPARE(PresenceSettings(path).idle().count(), seconds);
    }
};

QTEST_GUILESS_MAIN(PresenceSourcesTest)
#include "tst_presence_sources.moc"
