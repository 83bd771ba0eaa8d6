#include "dashboard/Server.h"
#include "dashboard/Usage.h"
#include "store/DataStore.h"
#include "store/StoreFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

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
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        QElapsedTimer clock;
        clock.start();
        char buffer[65536];
        for (pollfd entry{fd, POLLIN, 0}; clock.elapsed() < 3000;) {
            if (poll(&entry, 1, int(3000 - clock.elapsed())) <= 0)
                break;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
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

std::string gunzip(const std::string& packed)
{
    z_stream stream{};
    std::string out;
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    char buffer[65536];
    int code = Z_OK;
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        code = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return code == Z_STREAM_END ? out : std::string("(not a whole gzip stream)");
}

} // namespace

// Requests at the edges of the protocol, as raw bytes: each gets one answer
// and the connection is closed at once when the client asked so.
class ProtocolTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath("protocol.db");
        {
            DataStore store(path);
            const TimePoint midnight = StoredTime::startOfDay(system_clock::now());
            for (int i = 0; i < 50; ++i) {
                AppSession s = StoreFixture::session(QString("app%1").arg(i % 4),
                                                     midnight + minutes(5 * i), 30.0 + i);
                store.saveSession(s);
            }
            QVERIFY(store.flush());
        }
        m_usage = std::make_unique<Usage>(path.toStdString());
        m_port = 19500 + int(getpid() % 500);
        m_server = std::make_unique<Server>(*m_usage, m_port);
        while (!m_server->bind())
            QVERIFY(++m_port < 20500);
        m_serving = std::thread([this] { m_server->serve(); });
    }
    void cleanupTestCase()
    {
        m_server->stop();
        m_serving.join();
    }

    void edges_data()
    {
        QTest::addColumn<QString>("head"); // the request line and headers but Host and Connection
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("status");
        QTest::newRow("plain") << "GET /dashboard HTTP/1.1"
                               << "" << 200;
        QTest::newRow("two Host headers") << "GET /dashboard HTTP/1.1"
                                          << "Host: attacker.example\r\n"
                                          << 400;
        QTest::newRow("unknown method") << "PROPFIND /dashboard HTTP/1.1"
                                        << "" << 400;
        QTest::newRow("lower-case method") << "get /dashboard HTTP/1.1"
                                           << "" << 400;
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
        const std::string request = head.toStdString() +
                                    "\r\nHost: 127.0.0.1:" + std::to_string(m_port) + "\r\n" +
                                    extra.toStdString() + "Connection: close\r\n\r\n";
        QElapsedTimer clock;
        clock.start();
        const std::string reply = exchange(m_port, request);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(count(reply, "HTTP/1.1 "), 1);
        QCOMPARE(reply.substr(0, 12), "HTTP/1.1 " + std::to_string(status));
        QVERIFY2(elapsed < 1000, qPrintable(QString("closed after %1 ms").arg(elapsed)));
        // Whole answers only.
        QCOMPARE(count(reply, "Content-Range"), 0);
        QCOMPARE(count(reply, "multipart/byteranges"), 0);
    }

    // Whatever the browser offers, the answer is gzip at a fast level when
    // gzip is among it, else plain; pages and streamed exports alike.
    void encoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("encoding");
        for (const char* path : {"/dashboard", "/dashboard?range=week", "/dashboard/export.csv",
                                 "/api/v1/sessions", "/api/v1/summary"}) {
            QTest::addRow("%s as Chromium asks", path) << path << "gzip, deflate, br, zstd"
                                                       << "gzip";
            QTest::addRow("%s, brotli only", path) << path << "br"
                                                   << "";
            QTest::addRow("%s, gzip refused", path) << path << "gzip;q=0, br"
                                                    << "";
            QTest::addRow("%s, nothing offered", path) << path << ""
                                                       << "";
        }
    }
    void encoding()
    {
        QFETCH(QString, path);
        QFETCH(QString, accept);
        QFETCH(QString, encoding);
        httplib::Client client("127.0.0.1", m_port);
        client.set_decompress(false);
        const auto plain = client.Get(path.toStdString());
        httplib::Headers headers;
        if (!accept.isEmpty())
            headers.emplace("Accept-Encoding", accept.toStdString());
        const auto answer = client.Get(path.toStdString(), headers);
        QVERIFY(plain && answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(QString::fromStdString(answer->get_header_value("Content-Encoding")), encoding);
        QVERIFY(plain->body.size() > 100);
        QCOMPARE(encoding.isEmpty() ? answer->body : gunzip(answer->body), plain->body);
    }

    // What a browser and a spreadsheet need besides the pages.
    void resources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("CSV opens as UTF-8")
            << "/dashboard/export.csv?range=week"
            << "text/csv; charset=utf-8" << QByteArray("\xEF\xBB\xBFid,bundleID,appName,");
        QTest::newRow("the icon a page names") << "/dashboard/icon.svg"
                                               << "image/svg+xml" << QByteArray("<svg ");
        QTest::newRow("the icon a browser asks for by itself")
            << "/favicon.ico"
            << "image/svg+xml" << QByteArray("<svg ");
        QTest::newRow("a page names its icon")
            << "/dashboard"
            << "text/html; charset=utf-8" << QByteArray("<!DOCTYPE html>");
    }
    void resources()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(QByteArray, begins);
        httplib::Client client("127.0.0.1", m_port);
        const auto answer = client.Get(path.toStdString());
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(QString::fromStdString(answer->get_header_value("Content-Type")), type);
        QCOMPARE(QByteArray::fromStdString(answer->body.substr(0, std::size_t(begins.size()))),
                 begins);
        if (type.startsWith("text/html"))
            QVERIFY(answer->body.find("<link rel=\"icon\" href=\"/dashboard/icon.svg\"") !=
                    std::string::npos);
    }

    // The browser's language, not the server's locale, picks the page's.
    void language_data()
    {
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("lang");
        QTest::newRow("Chinese") << "zh-CN,zh;q=0.9,en;q=0.8"
                                 << "zh-CN";
        QTest::newRow("English") << "en-US,en;q=0.9,zh;q=0.5"
                                 << "en";
    }
    void language()
    {
        QFETCH(QString, accept);
        QFETCH(QString, lang);
        httplib::Client client("127.0.0.1", m_port);
        for (const char* path : {"/dashboard", "/dashboard/app/app1?range=week"}) {
            const auto answer = client.Get(path, {{"Accept-Language", accept.toStdString()}});
            QVERIFY(answer && answer->status == 200);
            QVERIFY2(answer->body.find("<html lang=\"" + lang.toStdString() + "\"") !=
                         std::string::npos,
                     path);
        }
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Usage> m_usage;
    std::unique_ptr<Server> m_server;
    std::thread m_serving;
    int m_port = 0;
};

QTEST_GUILESS_MAIN(ProtocolTest)
#include "tst_dashboard_protocol.moc"
