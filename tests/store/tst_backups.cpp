/*
 * Checks which dated copies of a data file are kept, and that making a copy works beside other
 * users of the file and refuses a damaged one. The rule for dates is tested alone, on plain
 * strings with a given today. The other tests let a DataStore write a real file, close it, then
 * disturb it with a second connection or with garbage bytes before calling backUpNow(). Results
 * are read from the outcome, the copy's rows and modes, and the folder listing.
 */
#include "store/Backups.h"
#include "store/DataStore.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fstream>
#include <sys/stat.h>

namespace {

// A data file with `rows` sessions, written by the store itself.
void makeDataFile(const QString& path, int rows)
{
    // The store lives only in this function, so the file is closed before a test locks or damages
    // it.
    DataStore store(path);
    for (int i = 0; i < rows; ++i) {
        AppSession session;
        session.bundleID = QStringLiteral("org.example.app%1").arg(i % 7);
        session.appName = QStringLiteral("Application with a fairly long name %1").arg(i);
        session.startTime = TimePoint(std::chrono::seconds(1'700'000'000 + i * 100));
        session.endTime = session.startTime + std::chrono::seconds(60);
        session.duration = 60;
        store.saveSession(session);
    }
    // A failing QVERIFY returns from this helper only; the calling test is marked failed but goes
    // on.
    QVERIFY(store.flush());
}

int rowsIn(const std::string& path)
{
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT count(*) FROM app_sessions").getInt();
}

// Keeps the permission bits and drops the file type. A missing file gives 0, which matches neither
// 0600 nor 0700.
unsigned modeOf(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The local date, as QDate::currentDate() gives, because the names of the copies are compared with
// both.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The umask belongs to the whole process, so it has to be put back when the test ends, also when a
// check returns early.
struct UmaskGuard {
    explicit UmaskGuard(mode_t mask) : old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old); }
    mode_t old;
};

} // namespace

class BackupsTest : public QObject {
    Q_OBJECT
private slots:
    // Seven days, then the newest copy of each of four weeks. 2026-12-14 is
    // a Monday; ISO week 50 runs from 12-07 to 12-13.
    void whichCopiesAreKept_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QStringList>("kept");
        QStringList daily;
        for (int i = 0; i < 60; ++i)
            daily << QDate(2026, 12, 14).addDays(-i).toString(Qt::ISODate);
        // The seven days are 12-14 to 12-08. Among the older copies the newest of week 50 is
        // 12-07, then come the Sundays of weeks 49, 48 and 47: 12-06, 11-29 and 11-22.
        QTest::newRow("sixty daily copies")
            << daily << "2026-12-14"
            << QStringList{"2026-12-14", "2026-12-13", "2026-12-12", "2026-12-11",
                           "2026-12-10", "2026-12-09", "2026-12-08", "2026-12-07",
                           "2026-12-06", "2026-11-29", "2026-11-22"};
        // Only weeks that have a copy count. Here 12-04, 11-24, 11-14 and 11-04 stand for weeks
        // 49, 48, 46 and 45, and 10-25 would be a fifth.
        QTest::newRow("gaps: a copy every ten days")
            << QStringList{"2026-12-14", "2026-12-04", "2026-11-24",
                           "2026-11-14", "2026-11-04", "2026-10-25"}
            << "2026-12-14"
            << QStringList{"2026-12-14", "2026-12-04", "2026-11-24", "2026-11-14", "2026-11-04"};
        QTest::newRow("the clock was set back: a later date stays")
            << QStringList{"2027-01-02", "2026-12-14"} << "2026-12-14"
            << QStringList{"2027-01-02", "2026-12-14"};
        QTest::newRow("not dates") << QStringList{"2026-02-30", "garbage!!!", "2026-12-13"}
                                   << "2026-12-14" << QStringList{"2026-12-13"};
    }
    void whichCopiesAreKept()
    {
        QFETCH(QStringList, dates);
        QFETCH(QString, today);
        QFETCH(QStringList, kept);
        std::vector<std::string> in;
        for (const QString& d : dates)
            in.push_back(d.toStdString());
        QStringList out;
        for (const std::string& d : Backups::datesToKeep(in, today.toStdString()))
            out << QString::fromStdString(d);
        QCOMPARE(out, kept);
    }

    // A copy a day, whole, private whatever the umask, while other programs
    // read and write the file; then old copies and abandoned temporary files
    // go by the rule above.
    void aDailyCopy_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("nobody else") << "";
        QTest::newRow("a reader inside a transaction") << "read";
        QTest::newRow("a writer with changes not yet committed") << "write";
        QTest::newRow("a writer holding the file for 0.3 s") << "exclusive";
    }
    void aDailyCopy()
    {
        QFETCH(QString, other);
        // With a umask of 0 nothing is masked away, so the modes checked below must come from
        // Backups itself. The folder, made by mkpath() beforehand, starts wide open and has to be
        // narrowed to 0700.
        const UmaskGuard umask(0);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        makeDataFile(path, 500);
        Backups backups(path.toStdString());
        const std::string folder = backups.folder();
        // Copies of earlier days, and one abandoned half-way a week ago.
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        // Empty files are enough, since old copies are judged by the dates in their names.
        for (int i = 1; i <= 40; ++i)
            std::ofstream(folder + "/data-" +
                          QDate::currentDate().addDays(-i).toString(Qt::ISODate).toStdString() +
                          ".db");
        const std::string leftover =
            folder + "/.tmp-data-" +
            QDate::currentDate().addDays(-7).toString(Qt::ISODate).toStdString() + ".db";
        std::ofstream{leftover};

        SQLite::Database held(path.toStdString(), SQLite::OPEN_READWRITE);
        std::thread release;
        if (other == "read") {
            // A plain BEGIN takes no lock; the SELECT after it takes the shared one.
            held.exec("BEGIN");
            QCOMPARE(held.execAndGet("SELECT count(*) FROM app_sessions").getInt(), 500);
        } else if (other == "write") {
            // IMMEDIATE reserves the right to write but still lets others read. The deletion stays
            // uncommitted, so the copy must have all 500 rows.
            held.exec("BEGIN IMMEDIATE");
            held.exec("DELETE FROM app_sessions");
        } else if (other == "exclusive") {
            // EXCLUSIVE shuts out readers too, so backUpNow() has to wait until the thread
            // commits.
            held.exec("BEGIN EXCLUSIVE");
            release = std::thread([&held] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                held.exec("COMMIT");
            });
        }
        QCOMPARE(backups.backUpNow(), Backups::Outcome::made);
        // In the exclusive case the thread has already ended the transaction, so there is nothing
        // to roll back. The join also ensures that the thread is done with the connection.
        if (release.joinable())
            release.join();
        else if (!other.isEmpty())
            held.exec("ROLLBACK");

        const std::string copy = folder + "/data-" + today() + ".db";
        QCOMPARE(rowsIn(copy), 500); // whole, and without what was not committed
        QCOMPARE(modeOf(copy), 0600u);
        QCOMPARE(modeOf(folder), 0700u);
        QVERIFY(backups.damage().isEmpty());
        QCOMPARE(backups.backUpNow(), Backups::Outcome::alreadyMade);

        // QDir::Hidden brings in names with a leading dot, without which the leftover would go
        // unnoticed. Today's copy and the 40 before it always reach over more than four older
        // weeks, so the count is 11 on any weekday.
        QStringList left =
            QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left.size(), 7 + 4); // seven days and four weeks
        QVERIFY(!left.contains(QString::fromStdString(leftover).section('/', -1)));
    }

    // A damaged file is not copied: the good copies stay, and what the check
    // found is said.
    void aDamagedFileIsNotCopied_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("pages overwritten") << "pages";
        QTest::newRow("a header of garbage") << "header";
    }
    void aDamagedFileIsNotCopied()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        makeDataFile(path, 3000);
        {
            // Opening for both reading and writing keeps the contents; writing alone would
            // truncate the file. The block closes it before the check begins.
            std::fstream file(path.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
            const std::string garbage(damage == "header" ? 100 : 4096 * 3, '\x5a');
            // "header" replaces the 100 bytes of SQLite's file header. "pages" leaves that intact
            // and overwrites 12288 bytes from offset 16384, pages 5 to 7 at 4096 bytes each, so
            // the file still looks like a database at first.
            file.seekp(damage == "header" ? 0 : 4096 * 4);
            file.write(garbage.data(), std::streamsize(garbage.size()));
        }
        Backups backups(path.toStdString());
        QSignalSpy told(&backups, &Backups::damageChanged);
        QCOMPARE(backups.backUpNow(), Backups::Outcome::damaged);
        QVERIFY(!backups.damage().isEmpty());
        // wait() counts only signals that arrive while it runs, so the news has to come through
        // the event loop after backUpNow() has returned.
        QVERIFY(told.wait(1000));
        QVERIFY(
            !QFile::exists(QString::fromStdString(backups.folder() + "/data-" + today() + ".db")));
        qInfo("%s: %s", QTest::currentDataTag(), qPrintable(backups.damage()));
    }
};

QTEST_MAIN(BackupsTest)
#include "tst_backups.moc"
