// Idle time from real compositors (scripts/wayland-fixture.sh --kwin): sway
// 1.7 offers KDE's idle protocol, KWin ext-idle-notify. Nobody touches either
// seat, so each reports idle one threshold after we asked; input ends it.
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandIdleSource.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <wayland-client.h>
#include <wayland/kde-idle-client.h>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
Q_DECLARE_METATYPE(WaylandIdleSource::Protocol)

namespace {

// Input on sway: a key typed through a virtual keyboard, as a real one would.
bool typeOnSway()
{
    return QProcess::execute(QStringLiteral("wtype"), {QStringLiteral("a")}) == 0;
}

// KWin lets no client type. Its idle protocol's "simulate user activity"
// counts as input for every idle watcher of the seat, ours included.
bool simulateActivityOnKWin(const QByteArray& socket)
{
    WaylandConnection connection(socket);
    auto* seat = static_cast<wl_seat*>(connection.bind(&wl_seat_interface, 1));
    auto* idle = static_cast<org_kde_kwin_idle*>(connection.bind(&org_kde_kwin_idle_interface, 1));
    if (!seat || !idle)
        return false;
    org_kde_kwin_idle_timeout* timeout = org_kde_kwin_idle_get_idle_timeout(idle, seat, 60000);
    org_kde_kwin_idle_timeout_simulate_user_activity(timeout);
    org_kde_kwin_idle_timeout_release(timeout);
    org_kde_kwin_idle_destroy(idle);
    wl_seat_destroy(seat);
    return connection.roundtrip();
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

class WaylandIdleTest final : public QObject {
    Q_OBJECT

private slots:
    void reportsIdleAndReturn_data();
    void reportsIdleAndReturn();
    void aZeroThresholdTurnsItOff();
};

void WaylandIdleTest::reportsIdleAndReturn_data()
{
    QTest::addColumn<QByteArray>("socket");
    QTest::addColumn<WaylandIdleSource::Protocol>("protocol");
    QTest::newRow("sway") << qgetenv("WAYLAND_DISPLAY") << WaylandIdleSource::Protocol::KdeIdle;
    QTest::newRow("KWin") << qgetenv("CHRONVEL_KWIN_DISPLAY")
                          << WaylandIdleSource::Protocol::ExtIdleNotify;
}

void WaylandIdleTest::reportsIdleAndReturn()
{
    QFETCH(QByteArray, socket);
    QFETCH(WaylandIdleSource::Protocol, protocol);
    QVERIFY2(!socket.isEmpty(), "run inside scripts/wayland-fixture.sh --kwin");

    const Clock::time_point asked = Clock::now();
    WaylandIdleSource source(1, socket);
    QCOMPARE(source.protocol(), protocol);
    QSignalSpy away(&source, &PresenceSource::away);
    QSignalSpy back(&source, &PresenceSource::back);
    QVERIFY(away.wait(5000));
    // Nothing touched the seat since we asked: the last use is then.
    const auto lastUse = away.first().first().value<Clock::time_point>();
    QVERIFY2(std::chrono::abs(lastUse - asked) < 500ms,
             qPrintable(QString::number(seconds(lastUse - asked))));
    QVERIFY(source.isAway());
    QCOMPARE(back.size(), 0);

    const Clock::time_point input = Clock::now();
    QVERIFY(protocol == WaylandIdleSource::Protocol::KdeIdle ? typeOnSway()
                                                             : simulateActivityOnKWin(socket));
    QVERIFY(back.wait(5000));
    const auto at = back.first().first().value<Clock::time_point>();
    QVERIFY(at >= input);
    QVERIFY(at <= Clock::now());
    QVERIFY(!source.isAway());
    QCOMPARE(away.size(), 1);
}

void WaylandIdleTest::aZeroThresholdTurnsItOff()
{
    WaylandIdleSource source(0, qgetenv("WAYLAND_DISPLAY"));
    QCOMPARE(source.protocol(), WaylandIdleSource::Protocol::None);
    QSignalSpy away(&source, &PresenceSource::away);
    QVERIFY(!away.wait(1500));
}

QTEST_GUILESS_MAIN(WaylandIdleTest)
#include "tst_wayland_idle.moc"
