/*
 * Asks a running dashboard server for pages, exports and API answers over HTTP and checks the
 * headers and the bodies. One ServedHistory is built with the test object and shared by all the
 * tests, and each test function opens its own client to it. Compressed bodies are unpacked with
 * zlib and compared with the plain answer for the same path, so the encoding tests need no stored
 * copy of what the server sends.
 */
#include "ServedHistory.h"

#include <QtTest>
#include <httplib.h>
#include <zlib.h>

namespace {

// Unpacks in pieces of up to 64 KiB until inflate stops returning Z_OK. If the input is cut short
// or damaged, the loop ends without Z_STREAM_END and the text returned instead cannot match a
// page, so the comparison fails visibly.
std::string gunzip(const std::string& packed)
{
    // Zero-initialising leaves the allocator fields null, which tells zlib to use its own.
    z_stream stream{};
    // 15 is the largest window, and adding 32 makes zlib recognise a gzip or zlib header by
    // itself.
    std::string out;
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return out;
    // zlib's input pointer is not const, hence the cast; inflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    char buffer[65536];
    int code = Z_OK;
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        code = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this round produced; the last
        // piece is usually shorter than the buffer.
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return code == Z_STREAM_END ? out : std::string("(not a whole gzip stream)");
}

} // namespace

// What the answers are made of, as a browser or a spreadsheet takes them:
// the encoding, the resources besides the pages, the language.
class AnswersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_served->port() < 20500); }
    void cleanupTestCase() { m_served.reset(); }

    // Whatever the browser offers, the answer is gzip at a fast level when
    // gzip is among it, else plain; pages and streamed exports alike.
    void encoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("encoding");
        // Five paths with four offers each make 20 rows. The path is part of the row name, since
        // Qt Test reports a failure by that name.
        for (const char* path : {"/dashboard", "/dashboard?range=week", "/dashboard/export.csv",
                                 "/api/v1/sessions", "/api/v1/summary"}) {
            QTest::addRow("%s as Chromium asks", path) << path << "gzip, deflate, br, zstd"
                                                       << "gzip";
            QTest::addRow("%s, brotli only", path) << path << "br"
                                                   << "";
            // A quality of 0 means "do not send this", so finding the word gzip in the header is
            // not enough to choose it.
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
        httplib::Client client("127.0.0.1", m_served->port());
        // Keeps the client from unpacking the body, so the test sees the bytes as sent and can
        // unpack them itself.
        client.set_decompress(false);
        // This answer is the reference for the row's body, whatever encoding the second request
        // gets.
        const auto plain = client.Get(path.toStdString());
        httplib::Headers headers;
        if (!accept.isEmpty())
            headers.emplace("Accept-Encoding", accept.toStdString());
        const auto answer = client.Get(path.toStdString(), headers);
        QVERIFY(plain && answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(QString::fromStdString(answer->get_header_value("Content-Encoding")), encoding);
        // Guards against a comparison that would pass because both bodies are empty or nearly so.
        QVERIFY(plain->body.size() > 100);
        QCOMPARE(encoding.isEmpty() ? answer->body : gunzip(answer->body), plain->body);
    }

    // What a browser and a spreadsheet need besides the pages.
    void resources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("begins");
        // The first three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
        // encoding. The escape \xBF ends at "id" only because "i" is not a hex digit; a first
        // column starting with a to f would be swallowed by it.
        QTest::newRow("CSV opens as UTF-8")
            << "/dashboard/export.csv?range=week"
            << "text/csv; charset=utf-8" << QByteArray("\xEF\xBB\xBFid,bundleID,appName,");
        QTest::newRow("the icon a page names") << "/dashboard/icon.svg"
                                               << "image/svg+xml" << QByteArray("<svg ");
        // Browsers request this path without being told to, and here it gets the same SVG type as
        // the named icon.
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
        httplib::Client client("127.0.0.1", m_served->port());
        const auto answer = client.Get(path.toStdString());
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(QString::fromStdString(answer->get_header_value("Content-Type")), type);
        // Only as many bytes as the row gives are compared. A shorter body yields a shorter piece
        // and fails without reading past its end.
        QCOMPARE(QByteArray::fromStdString(answer->body.substr(0, std::size_t(begins.size()))),
                 begins);
        // The tag is matched only up to the end of href, so further attributes may follow.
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
        // Chinese is offered here too, at 0.5, so the order of preference has to decide, not the
        // mere presence of zh.
        QTest::newRow("English") << "en-US,en;q=0.9,zh;q=0.5"
                                 << "en";
    }
    void language()
    {
        QFETCH(QString, accept);
        QFETCH(QString, lang);
        httplib::Client client("127.0.0.1", m_served->port());
        // Two kinds of page are asked, because the overview and a single application's page must
        // both follow the header.
        for (const char* path : {"/dashboard", "/dashboard/app/app1?range=week"}) {
            const auto answer = client.Get(path, {{"Accept-Language", accept.toStdString()}});
            QVERIFY(answer && answer->status == 200);
            QVERIFY2(answer->body.find("<html lang=\"" + lang.toStdString() + "\"") !=
                         std::string::npos,
                     path);
        }
    }

private:
    // Built together with the test object, so the server is already set up when the first test
    // function runs; cleanupTestCase releases it, and it is null from then on.
    std::unique_ptr<ServedHistory> m_served = std::make_unique<ServedHistory>();
};

QTEST_GUILESS_MAIN(AnswersTest)
#include "tst_dashboard_answers.moc"
