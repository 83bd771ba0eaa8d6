/*
 * Each row puts a real server in front of one shared database file, locks the file through a
 * second SQLite connection and asks for a page or an export over HTTP. The file is filled once,
 * and the rows then only read it. What a row may expect depends on whether the same server
 * answered the same address before the lock was taken, so each row starts its own Usage and
 * Server.
 */
#include "dashboard/Server.h"
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/Usage.h"
#include "store/DataStore.h"
#include "store/StoreFixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <httplib.h>
#include <thread>

using namespace std::chrono;

namespace {

// The <strong id="total" ...>…</strong> of a page: the figure that must not
// change to nothing while the file is busy.
std::string totalOf(const std::string& page)
{
    // The slice runs from the id attribute up to the closing tag, so the attributes after the id
    // are compared along with the figure. A page without the element gives an empty string.
    const auto at = page.find("id=\"total\"");
    return at == std::string::npos ? std::string()
                                   : page.substr(at, page.find("</strong>", at) - at);
}

} // namespace

// A writer (here a connection holding an exclusive lock) keeps the file past
// the read's wait: pages show the last figures read, marked as such, or 503;
// the API and the exports answer 503 with Retry-After. Never an empty 200.
class BusyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("busy.db");
        DataStore store(m_path);
        const TimePoint midnight = StoredTime::startOfDay(system_clock::now());
        // Twenty sessions go round app0, app1 and app2, starting 0 to 190 minutes after midnight
        // and lasting 60 to 79 seconds, so app1, whose page is asked for below, has some.
        for (int i = 0; i < 20; ++i) {
            AppSession s = StoreFixture::session(QString("app%1").arg(i % 3),
                                                 midnight + minutes(10 * i), 60.0 + i);
            store.saveSession(s);
        }
        QVERIFY(store.flush());
    }

    void lockedFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("seenBefore");
        QTest::addColumn<int>("status");
        QTest::newRow("day page seen before") << "/dashboard" << true << 200;
        QTest::newRow("day page never read") << "/dashboard" << false << 503;
        QTest::newRow("week page seen before") << "/dashboard?range=week" << true << 200;
        QTest::newRow("week page never counted") << "/dashboard?range=week" << false << 503;
        QTest::newRow("application page seen before")
            << "/dashboard/app/app1?range=month" << true << 200;
        // The API and CSV rows were answered once before the lock and still expect 503: remembered
        // figures are for pages only.
        QTest::newRow("summary of a day") << "/api/v1/summary" << true << 503;
        QTest::newRow("summary of a month") << "/api/v1/summary?range=month" << true << 503;
        QTest::newRow("sessions") << "/api/v1/sessions" << true << 503;
        QTest::newRow("CSV") << "/dashboard/export.csv?range=week" << true << 503;
    }
    void lockedFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, seenBefore);
        QFETCH(int, status);
        // A new Usage for each row keeps the "never read" rows true, as nothing read for an
        // earlier row can be remembered here.
        Usage usage(m_path.toStdString());
        int port = 18500 + int(getpid() % 500);
        Server server(usage, port);
        // A port in use moves on to the next one, and the test fails once 19500 is reached.
        while (!server.bind())
            QVERIFY(++port < 19500);
        std::thread serving([&server] { server.serve(); });
        httplib::Client client("127.0.0.1", port);
        // The client has to outlast the server's own wait for the lock, or there would be no
        // answer to check.
        client.set_read_timeout(10, 0);
        const std::string target = path.toStdString();
        std::string before;
        if (seenBefore) {
            const auto first = client.Get(target);
            QVERIFY(first && first->status == 200);
            before = first->body;
        }

        SQLite::Database writer(m_path.toStdString(), SQLite::OPEN_READWRITE);
        writer.exec("BEGIN EXCLUSIVE");
        const auto answer = client.Get(target);
        writer.exec("ROLLBACK");
        server.stop();
        serving.join();

        // These checks come after the join, since a failing one returns from the function and
        // destroying a joinable std::thread ends the program.
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        if (status == 503) {
            QCOMPARE(answer->get_header_value("Retry-After"), std::string("2"));
            return;
        }
        // The figures read before, said to be so.
        QVERIFY(answer->body.find("id=\"stale\"") != std::string::npos);
        // Without this, two pages that both lack the total would compare as equal.
        QVERIFY(!totalOf(before).empty());
        QCOMPARE(totalOf(answer->body), totalOf(before));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(BusyTest)
#include "tst_dashboard_busy.moc"
