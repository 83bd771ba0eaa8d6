/*
 * The rules for letting a request in, and for choosing its language, are called directly with
 * plain values, so no server or socket is opened. Host, method and Accept-Language are given as
 * strings. The owner of a connection is looked up in a fixed copy of a socket table, which makes
 * the ports and user ids the same on every machine.
 */
#include "dashboard/http/RequestPolicy.h"
#include "dashboard/http/SocketTable.h"
#include "dashboard/pages/Labels.h"

#include <QtTest>

namespace {

// A table as the kernel writes it: the server listening on 1012 (uid 1000),
// a client of uid 1000 on port 41000 and one of uid 65534 on port 41002,
// both connected to it, plus the server's ends of those connections.
const char* const table =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n"
    "   0: 0100007F:03F4 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 "
    "51234 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:A028 0100007F:03F4 01 00000000:00000000 00:00000000 00000000  1000        0 "
    "61001 1 0000000000000000 20 4 30 10 -1\n"
    "   2: 0100007F:03F4 0100007F:A028 01 00000000:00000000 00:00000000 00000000  1000        0 "
    "61002 1 0000000000000000 20 4 30 10 -1\n"
    "   3: 0100007F:A02A 0100007F:03F4 01 00000000:00000000 00:00000000 00000000 65534        0 "
    "61003 1 0000000000000000 20 4 30 10 -1\n"
    "   4: 0100007F:03F4 0100007F:A02A 01 00000000:00000000 00:00000000 00000000  1000        0 "
    "61004 1 0000000000000000 20 4 30 10 -1\n"
    "   5: broken line\n";

constexpr std::uint32_t loopback = 0x7f000001;

} // namespace

class RequestPolicyTest : public QObject {
    Q_OBJECT
private slots:
    void host_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("address and port") << "127.0.0.1:1012" << true;
        QTest::newRow("localhost") << "localhost:1012" << true;
        QTest::newRow("localhost in capitals") << "LocalHost:1012" << true;
        // The port is required and must match exactly: "10120" begins with 1012, so comparing only
        // the beginning would let it through.
        QTest::newRow("no port") << "127.0.0.1" << false;
        QTest::newRow("other port") << "127.0.0.1:1013" << false;
        QTest::newRow("port prefix") << "127.0.0.1:10120" << false;
        QTest::newRow("rebinding name") << "attacker.example:1012" << false;
        // This row and the next end in "localhost" without being it, so the whole name has to be
        // compared and not its ending.
        QTest::newRow("name ending in localhost") << "evil-localhost:1012" << false;
        QTest::newRow("subdomain of localhost") << "a.localhost:1012" << false;
        QTest::newRow("other loopback address") << "127.0.0.2:1012" << false;
        QTest::newRow("IPv6 loopback") << "[::1]:1012" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only the port") << ":1012" << false;
    }
    void host()
    {
        QFETCH(QString, host);
        QTEST(RequestPolicy::hostAllowed(host.toStdString(), 1012), "allowed");
    }

    // The page's language follows the browser's Accept-Language between
    // Chinese and English, by weight, and the tray's rule otherwise.
    void language_data()
    {
        QTest::addColumn<QString>("accept");
        QTest::addColumn<int>("chinese"); // -1: the tray's rule
        QTest::newRow("Chinese browser") << "zh-CN,zh;q=0.9,en;q=0.8" << 1;
        QTest::newRow("English browser") << "en-US,en;q=0.9" << 0;
        // A language without a weight counts as 1, so en-GB wins over zh-TW at 0.5. In the next
        // row the order is the other way round and the weight still decides, 0.7 over 0.3.
        QTest::newRow("English first, Chinese next") << "en-GB, zh-TW;q=0.5" << 0;
        QTest::newRow("Chinese weighed higher") << "en;q=0.3, zh-Hans;q=0.7" << 1;
        QTest::newRow("capitals") << "ZH-cn" << 1;
        QTest::newRow("neither: German") << "de-DE,de;q=0.9" << -1;
        QTest::newRow("nothing") << "" << -1;
        // A weight of 0 means the language is not wanted, so zh must not be chosen even though
        // nothing else here is supported.
        QTest::newRow("refused with q=0") << "zh;q=0, de" << -1;
        // Only the whole part before the first hyphen names the language; its first two letters
        // are not enough.
        QTest::newRow("a look-alike") << "zhx,enx" << -1;
    }
    void language()
    {
        QFETCH(QString, accept);
        QFETCH(int, chinese);
        const Labels labels = Labels::forRequest(accept.toStdString());
        // Rows with -1 are compared with a default Labels, so they hold whatever language the
        // machine running the test is set to.
        QCOMPARE(labels.chinese(), chinese < 0 ? Labels().chinese() : chinese == 1);
    }

    void method_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("allowed");
        for (const char* m : {"GET", "HEAD"})
            QTest::newRow(m) << m << true;
        // Method names are case-sensitive, so "get" is refused along with the others. The empty
        // method needs a row name of its own.
        for (const char* m : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "get", ""})
            QTest::newRow(*m ? m : "empty") << m << false;
    }
    void method()
    {
        QFETCH(QString, method);
        QTEST(RequestPolicy::methodAllowed(method.toStdString()), "allowed");
    }

    void peer_data()
    {
        QTest::addColumn<int>("clientPort");
        QTest::addColumn<int>("serverPort");
        QTest::addColumn<int>("uid"); // -1: no such connection
        QTest::newRow("own user") << 0xA028 << 1012 << 1000;
        // This row tells the two ends of a connection apart: the client's line has uid 65534,
        // while the server's line for the same connection has 1000.
        QTest::newRow("another user") << 0xA02A << 1012 << 65534;
        QTest::newRow("unknown port") << 0xA030 << 1012 << -1;
        QTest::newRow("other server port") << 0xA028 << 1013 << -1;
    }
    void peer()
    {
        QFETCH(int, clientPort);
        QFETCH(int, serverPort);
        QFETCH(int, uid);
        // The client's end is passed first and the server's second; the uid wanted is that of the
        // line whose local address is the client's.
        const auto found =
            SocketTable::peerUid(table, {loopback, clientPort}, {loopback, serverPort});
        QCOMPARE(found ? int(*found) : -1, uid);
    }

    void parsing()
    {
        // The header and a line with a port that is not hexadecimal give no row, so a reader of
        // the table can pass over them.
        QVERIFY(!SocketTable::parseLine("  sl  local_address rem_address   st"));
        QVERIFY(!SocketTable::parseLine("   0: 0100007F:ZZZZ 00000000:0000 0A"));
        const auto row = SocketTable::parseLine(
            "   7: 0100007F:03F4 0200007F:1F90 01 00000000:00000000 00:00000000 00000000  42 0 99");
        QVERIFY(row);
        QCOMPARE(row->local.address, loopback);
        QCOMPARE(row->remote.address, 0x7f000002u);
        QCOMPARE(row->remote.port, 8080);
        QCOMPARE(row->uid, 42u);
        QCOMPARE(row->inode, quint64(99));
        // Three lines of the table have 1012 as their local port, but only the first is in state
        // 0A, listening. The other two are connections, so their inodes 61002 and 61004 must not
        // be returned.
        QCOMPARE(SocketTable::listenerInode(table, 1012), std::optional<std::uint64_t>(51234));
        QVERIFY(!SocketTable::listenerInode(table, 0xA028)); // connected, not listening
        QCOMPARE(SocketTable::parseAddress("127.0.0.1"), std::optional<std::uint32_t>(loopback));
        QVERIFY(!SocketTable::parseAddress("::1"));
    }
};

QTEST_GUILESS_MAIN(RequestPolicyTest)
#include "tst_dashboard_policy.moc"
