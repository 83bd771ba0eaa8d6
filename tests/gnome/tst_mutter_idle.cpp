// Mutter's idle monitor inside a real headless GNOME Shell (started by
// scripts/gnome-fixture.sh), with input from Mutter's virtual keyboard.
#include "gnome/MutterKeyboard.h"
#include "platform/gnome/MutterIdleSource.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

class MutterIdleTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void awayAfterTheThresholdAndBackAtTheNextInput();
};

void MutterIdleTest::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("CHRONVEL_GNOME_FIXTURE"),
             "run inside scripts/gnome-fixture.sh (ctest -L gnome)");
}

void MutterIdleTest::awayAfterTheThresholdAndBackAtTheNextInput()
{
    MutterKeyboard keyboard;
    QVERIFY2(keyboard.isReady(), qPrintable(keyboard.error()));
    const auto tap = [&keyboard] {
        return keyboard.key(MutterKeyboard::shiftL, true) &&
               keyboard.key(MutterKeyboard::shiftL, false);
    };
    // Input just before the watch is set: the idle time starts from here.
    const steady_clock::time_point typed = steady_clock::now();
    QVERIFY(tap());
    MutterIdleSource source(1000ms);
    QSignalSpy away(&source, &PresenceSource::away);
    QSignalSpy back(&source, &PresenceSource::back);
    QTRY_VERIFY(source.isWatching());

    QTRY_COMPARE_WITH_TIMEOUT(away.size(), 1, 5000);
    QVERIFY(source.isAway());
    const auto lastUse = away.at(0).at(0).value<steady_clock::time_point>();
    // The last use is the input, not the moment the watch fired.
    QVERIFY(lastUse >= typed - 300ms);
    QVERIFY(lastUse <= typed + 500ms);
    QCOMPARE(back.size(), 0);

    const steady_clock::time_point beforeInput = steady_clock::now();
    QVERIFY(tap());
    QTRY_COMPARE(back.size(), 1);
    QVERIFY(back.at(0).at(0).value<steady_clock::time_point>() >= beforeInput);
    QVERIFY(!source.isAway());

    // The idle watch stays: a second pause is seen too.
    QTRY_COMPARE_WITH_TIMEOUT(away.size(), 2, 5000);
    QCOMPARE(back.size(), 1);
}

QTEST_MAIN(MutterIdleTest)
#include "tst_mutter_idle.moc"
