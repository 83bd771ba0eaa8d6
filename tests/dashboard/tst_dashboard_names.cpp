// The dashboard's pages name each application in the browser's language from
// its installed entry, whatever language its rows were stored in; the rows and
// their exports stay as stored. The real server over a file the real store
// wrote, the entries in a private XDG_DATA_DIRS.
#include "dashboard/Server.h"
#include "dashboard/data/InstalledApplications.h"
#include "dashboard/data/Usage.h"
#include "dashboard/pages/Labels.h"
#include "store/DataStore.h"
#include "store/StoreFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <httplib.h>
#include <thread>
#include <unistd.h>

// All the tests share one server, started in initTestCase() and stopped in cleanupTestCase(). They
// only send requests or call Labels directly, so they do not depend on each other's order.
class DashboardNamesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesNameInTheBrowsersLanguage_data();
    void pagesNameInTheBrowsersLanguage();
    void exportsKeepTheStoredNames();
    void namesLocaleOfTheBrowser_data();
    void namesLocaleOfTheBrowser();

private:
    std::string get(const std::string& path, const std::string& accept);

    QTemporaryDir m_dir;
    // The server is given the usage and a pointer to the installed names, so it is declared after
    // both and destroyed before them.
    std::unique_ptr<Usage> m_usage;
    std::unique_ptr<InstalledApplications> m_installed;
    std::unique_ptr<Server> m_server;
    // Has to be joined before the object goes, because destroying a joinable std::thread ends the
    // program.
    std::thread m_serving;
    int m_port = 0;
};

void DashboardNamesTest::initTestCase()
{
    using namespace std::chrono;
    const QString apps = m_dir.filePath("share/applications");
    QVERIFY(QDir().mkpath(apps));
    // The file's name without ".desktop" is the id the sessions below are stored under, which is
    // how an entry and its rows find each other.
    const auto write = [&](const char* id, const QByteArray& keys) {
        QFile file(apps + '/' + id + ".desktop");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + keys);
    };
    write("org.example.Files", "Name=Files\nName[zh_CN]=文件\nName[zh_TW]=檔案\n");
    // The editor has no Name[zh_TW] on purpose: the zh-TW row below expects its plain Name.
    write("org.example.Editor", "Name=Text Editor\nName[zh_CN]=文本编辑器\n");
    // The environment is set before the entries are read and before the server's thread starts,
    // since changing it while another thread reads it is not allowed. The "home" directory is
    // never created, so the user's own entries stay out of the test.
    qputenv("XDG_DATA_HOME", m_dir.filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", m_dir.filePath("share").toLocal8Bit());
    qputenv("LC_ALL", "en_US.UTF-8");

    // Files used in English and then in Chinese, the editor only in
    // Chinese, xclock (no entry) under its class.
    const QString path = m_dir.filePath("names.db");
    {
        // The inner block closes the store, after its flush, before Usage is given the same file.
        DataStore store(path);
        const TimePoint start = StoredTime::startOfDay(system_clock::now()) + hours(1);
        const std::pair<const char*, const char*> rows[] = {{"org.example.Files", "Files"},
                                                            {"org.example.Files", "文件"},
                                                            {"org.example.Editor", "文本编辑器"},
                                                            {"XClock", "XClock"}};
        // Sessions of 300 seconds start ten minutes apart, at 01:00, 01:10, 01:20 and 01:30 on a
        // day without a clock change, so they do not overlap.
        int minute = 0;
        for (const auto& [id, name] : rows) {
            AppSession session =
                StoreFixture::session(id, start + minutes(minute), 300, QString::fromUtf8(name));
            store.saveSession(session);
            minute += 10;
        }
        store.flush();
    }
    m_usage = std::make_unique<Usage>(path.toStdString());
    m_installed = std::make_unique<InstalledApplications>();
    m_installed->readInBackground();
    // The names are read on the side; waiting for them here means that the first page asked for
    // already has them.
    m_installed->wait();
    // Test processes running side by side start from different ports, 20600 to 20999 by process
    // id, and a port in use moves on to the next.
    m_port = 20600 + int(getpid() % 400);
    m_server = std::make_unique<Server>(*m_usage, m_port, &m_installed->names());
    while (!m_server->bind() && m_port < 21500)
        ++m_port;
    m_serving = std::thread([this] { m_server->serve(); });
}

// stop() comes first because the join waits for serve() to return. The variable is removed only
// after that, when the serving thread can no longer be reading the environment.
void DashboardNamesTest::cleanupTestCase()
{
    m_server->stop();
    m_serving.join();
    qunsetenv("LC_ALL");
}

// No answer and any status other than 200 both give an empty string, so a caller has to check for
// content before it checks that something is absent.
std::string DashboardNamesTest::get(const std::string& path, const std::string& accept)
{
    httplib::Client client("127.0.0.1", m_port);
    const auto answer = client.Get(path, {{"Accept-Language", accept}});
    return answer && answer->status == 200 ? answer->body : std::string();
}

// Each row lists names that must appear and names that must not: finding the right name is not
// enough if the stored one is still there too. XClock has no entry and is expected under its
// stored name in both languages.
void DashboardNamesTest::pagesNameInTheBrowsersLanguage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("accept");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    const QStringList english{"Files", "Text Editor"};
    const QStringList chinese{"文件", "文本编辑器"};
    for (const char* path : {"/dashboard?range=day", "/dashboard?range=week"}) {
        QTest::addRow("%s in Chinese", path)
            << path << "zh-CN,zh;q=0.9" << chinese + QStringList{"XClock"} << english;
        QTest::addRow("%s in English", path)
            << path << "en-US,en;q=0.9" << english + QStringList{"XClock"} << chinese;
    }
    // An entry without Name[zh_TW] gives its Name, as the desktop does.
    QTest::newRow("Traditional Chinese by the browser's region")
        << "/dashboard?range=day"
        << "zh-TW" << QStringList{"檔案", "Text Editor"}
        << QStringList{"Files", "文件", "文本编辑器"};
    // The editor's only session was stored in Chinese, so the English name can come only from its
    // entry.
    QTest::newRow("an application's page in English")
        << "/dashboard/app/org.example.Editor?range=day"
        << "en" << QStringList{"Text Editor"} << QStringList{"文本编辑器"};
}

void DashboardNamesTest::pagesNameInTheBrowsersLanguage()
{
    QFETCH(QString, path);
    QFETCH(QString, accept);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const QString body = QString::fromStdString(get(path.toStdString(), accept.toStdString()));
    QVERIFY(!body.isEmpty());
    // A name is an element's text, a bar's tip ("name: 10m") or a
    // timeline's ("name — 01:00 – 01:10"); the ids in links do not count.
    const auto named = [&body](const QString& name) {
        return body.contains('>' + name + '<') || body.contains(name + ": ") ||
               body.contains(name + " —");
    };
    for (const QString& name : shown)
        QVERIFY2(named(name), qPrintable(name));
    // The search for whole names matters most in this loop: "Files" is also part of the id
    // org.example.Files, and a plain search would find it there.
    for (const QString& name : notShown)
        QVERIFY2(!named(name), qPrintable(name));
}

// Both spellings of Files must be in the export whatever language is asked for. "Text Editor" is
// in the entry but in no stored row, so finding it would mean that the export had been translated.
void DashboardNamesTest::exportsKeepTheStoredNames()
{
    for (const char* accept : {"zh-CN", "en"}) {
        const std::string csv = get("/dashboard/export.csv?range=day", accept);
        // The quotes and commas on both sides make each piece match a whole field, so the "Files"
        // at the end of an id does not count.
        for (const char* stored : {",\"Files\",", ",\"文件\",", ",\"文本编辑器\",", ",\"XClock\","})
            QVERIFY2(csv.find(stored) != std::string::npos, stored);
        QVERIFY(csv.find("Text Editor") == std::string::npos);
    }
}

// The region decides the locale and a script in between is dropped, so zh-Hant-HK gives zh_HK.
// Chinese without a region becomes zh_CN, while plain English stays "en".
void DashboardNamesTest::namesLocaleOfTheBrowser_data()
{
    QTest::addColumn<QString>("accept");
    QTest::addColumn<QString>("locale");
    QTest::newRow("Simplified by region") << "zh-CN,zh;q=0.9"
                                          << "zh_CN";
    QTest::newRow("Traditional by region") << "zh-TW"
                                           << "zh_TW";
    QTest::newRow("script and region") << "zh-Hant-HK"
                                       << "zh_HK";
    QTest::newRow("Chinese without a region") << "zh"
                                              << "zh_CN";
    QTest::newRow("British English") << "en-GB,en;q=0.5"
                                     << "en_GB";
    QTest::newRow("English") << "en"
                             << "en";
}

void DashboardNamesTest::namesLocaleOfTheBrowser()
{
    QFETCH(QString, accept);
    // QTEST compares the result with the row's column of the given name, here "locale".
    QTEST(QString::fromStdString(Labels::forRequest(accept.toStdString()).namesLocale()), "locale");
}

QTEST_GUILESS_MAIN(DashboardNamesTest)
#include "tst_dashboard_names.moc"
