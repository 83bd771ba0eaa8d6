/*
 * Checks how much one request may take from a stream, in bytes and in time, over a real local
 * socket pair. Each test wraps the server end in a BoundedStream and writes from the client end on
 * the same thread, so bytes have to be sent before they are read. A reply written on the stream
 * starts a new request with a fresh byte allowance.
 */
#include "dashboard/http/BoundedStream.h"

#include <QElapsedTimer>
#include <QtTest>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of a local stream socket; the test writes on `client`.
struct Pair {
    int server = -1;
    int client = -1;
    Pair()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) {
            server = ends[0];
            client = ends[1];
        }
    }
    // A stream declared after its Pair is destroyed first, so the descriptor stays open for as
    // long as the stream exists.
    ~Pair()
    {
        close(server);
        close(client);
    }
    void send(std::size_t bytes) const
    {
        const std::string text(bytes, 'h');
        QCOMPARE(::write(client, text.data(), text.size()), ssize_t(bytes));
    }
};

// Reads until the stream refuses or `want` bytes have come.
std::size_t drain(BoundedStream& stream, std::size_t want)
{
    std::size_t total = 0;
    char buffer[100];
    // Stopping at `want` matters: one more read on an empty socket would wait for a time limit.
    // With 1500 bytes sent and 1000 allowed, the refusal ends the loop at 1000.
    while (total < want) {
        const ssize_t n = stream.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        total += std::size_t(n);
    }
    return total;
}

} // namespace

class BoundedStreamTest : public QObject {
    Q_OBJECT
private slots:
    void bytesPerRequest_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("read");
        // The limit is 1000 bytes a request.
        QTest::newRow("within the limit") << 600 << false << 0 << 600;
        QTest::newRow("exactly the limit") << 1000 << false << 0 << 1000;
        QTest::newRow("beyond the limit is cut") << 1500 << false << 0 << 1000;
        QTest::newRow("two sends, one request") << 700 << false << 700 << 1000;
        QTest::newRow("a reply starts the next request") << 700 << true << 700 << 1400;
    }
    void bytesPerRequest()
    {
        QFETCH(int, first);
        QFETCH(bool, reply);
        QFETCH(int, second);
        QFETCH(int, read);
        Pair pair;
        QVERIFY(pair.server >= 0);
        BoundedStream stream(pair.server, {200, 200, 1000, 5000});
        pair.send(std::size_t(first));
        std::size_t total = drain(stream, std::size_t(first));
        if (reply)
            QCOMPARE(stream.write("HTTP/1.1 200 OK\r\n", 17), ssize_t(17));
        if (second > 0) {
            pair.send(std::size_t(second));
            total += drain(stream, std::size_t(second));
        }
        QCOMPARE(int(total), read);
        // Whatever is left of the request is refused at once.
        char byte;
        // A case that has read all it sent skips this, since the read would find nothing to refuse
        // and would only wait.
        if (total < std::size_t(first + second))
            QCOMPARE(stream.read(&byte, 1), ssize_t(-1));
    }

    void slowRequestEndsAtItsDeadline()
    {
        Pair pair;
        QVERIFY(pair.server >= 0);
        // Each read may wait 5 s; the whole request only 200 ms.
        BoundedStream stream(pair.server, {5000, 5000, 1000, 200});
        pair.send(3);
        QCOMPARE(int(drain(stream, 3)), 3);
        QElapsedTimer waited;
        waited.start();
        char byte;
        QCOMPARE(stream.read(&byte, 1), ssize_t(-1));
        // Two seconds lies between the 200 ms deadline and the 5 s read limit, so the time shows
        // which of them ended the wait.
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        pair.send(1);
        QCOMPARE(stream.read(&byte, 1), ssize_t(-1)); // late bytes are not taken
    }

    void waitsForTheNextRequest()
    {
        Pair pair;
        QVERIFY(pair.server >= 0);
        BoundedStream stream(pair.server, {});
        // With nothing sent the wait gives up and answers false; one unread byte is enough for
        // true.
        QVERIFY(!stream.waitForRequest(20));
        pair.send(1);
        QVERIFY(stream.waitForRequest(20));
    }
};

QTEST_GUILESS_MAIN(BoundedStreamTest)
#include "tst_dashboard_stream.moc"
