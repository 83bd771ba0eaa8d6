/*
 * Hand-written requests go over a plain TCP socket to a served history, because an HTTP client
 * library would tidy up or refuse some of them. Every request asks for the connection to be
 * closed, and exchange() collects bytes until that happens. The reply is then judged as text, and
 * the time taken shows whether the server closed promptly.
 */
#include "ServedHistory.h"

#include <QElapsedTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// Sends `request` as it is and reads until the server closes, at most 3 s.
std::string exchange(int port, const std::string& request)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Stays empty when connecting or sending fails, which the caller then sees as zero status
    // lines.
    std::string reply;
    // MSG_NOSIGNAL turns a connection closed by the server into a failed send; without it SIGPIPE
    // would end the test program.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        QElapsedTimer clock;
        clock.start();
        char buffer[65536];
        for (pollfd entry{fd, POLLIN, 0}; clock.elapsed() < 3000;) {
            // One clock limits the whole exchange and not each read: after 1200 ms, poll() waits
            // at most another 1800.
            if (poll(&entry, 1, int(3000 - clock.elapsed())) <= 0)
                break;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            // Zero means that the server has closed its end, the normal way out; a negative value
            // is an error.
            if (n <= 0)
                break;
            reply.append(buffer, std::size_t(n));
        }
    }
    close(fd);
    return reply;
}

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// Requests at the edges of the protocol, as raw bytes: each gets one answer
// and the connection is closed at once when the client asked so.
class ProtocolTest : public QObject {
    Q_OBJECT
private slots:
    // The served history is made together with the test object, so its port is already known by
    // now.
    void initTestCase() { QVERIFY(m_served->port() < 20500); }
    void cleanupTestCase() { m_served.reset(); }

    void edges_data()
    {
        QTest::addColumn<QString>("head"); // the request line and headers but Host and Connection
        // Goes in between the Host and Connection headers as it is, so each header in it must
        // bring its own line ending.
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("status");
        QTest::newRow("plain") << "GET /dashboard HTTP/1.1"
                               << "" << 200;
        // The request already has a correct Host, so the one added here is the second, and the
        // pair is refused.
        QTest::newRow("two Host headers") << "GET /dashboard HTTP/1.1"
                                          << "Host: attacker.example\r\n"
                                          << 400;
        QTest::newRow("unknown method") << "PROPFIND /dashboard HTTP/1.1"
                                        << "" << 400;
        QTest::newRow("lower-case method") << "get /dashboard HTTP/1.1"
                                           << "" << 400;
        // Range headers are ignored, for pages and exports alike: the status is 200 and not 206,
        // and the whole body is sent.
        QTest::newRow("many ranges of a page") << "GET /dashboard HTTP/1.1"
                                               << "Range: bytes=0-0,2-2,4-4,6-6,8-8\r\n"
                                               << 200;
        QTest::newRow("one range of an export") << "GET /dashboard/export.csv HTTP/1.1"
                                                << "Range: bytes=0-9\r\n"
                                                << 200;
        QTest::newRow("a date the clock cannot hold") << "GET /dashboard?date=9999-12-31 HTTP/1.1"
                                                      << "" << 400;
        QTest::newRow("a year far back")
            << "GET /api/v1/summary?range=year&date=1001-01-01 HTTP/1.1"
            << "" << 400;
    }
    void edges()
    {
        QFETCH(QString, head);
        QFETCH(QString, extra);
        QFETCH(int, status);
        // The empty line after "Connection: close" ends the headers; without it the server would
        // go on waiting for more.
        const std::string request = head.toStdString() +
                                    "\r\nHost: 127.0.0.1:" + std::to_string(m_served->port()) +
                                    "\r\n" + extra.toStdString() + "Connection: close\r\n\r\n";
        QElapsedTimer clock;
        clock.start();
        const std::string reply = exchange(m_served->port(), request);
        const qint64 elapsed = clock.elapsed();
        // A second answer on the same connection, as when left-over bytes are taken for another
        // request, would make this 2.
        QCOMPARE(count(reply, "HTTP/1.1 "), 1);
        // Twelve characters are the version, a space and the three digits of the status, as in
        // "HTTP/1.1 400".
        QCOMPARE(reply.substr(0, 12), "HTTP/1.1 " + std::to_string(status));
        // exchange() returns when the server closes or after 3 seconds, so less than one second
        // means that the server closed by itself.
        QVERIFY2(elapsed < 1000, qPrintable(QString("closed after %1 ms").arg(elapsed)));
        // Whole answers only.
        QCOMPARE(count(reply, "Content-Range"), 0);
        QCOMPARE(count(reply, "multipart/byteranges"), 0);
    }

private:
    std::unique_ptr<ServedHistory> m_served = std::make_unique<ServedHistory>();
};

QTEST_GUILESS_MAIN(ProtocolTest)
#include "tst_dashboard_protocol.moc"
