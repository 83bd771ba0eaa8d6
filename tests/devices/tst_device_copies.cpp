/*
 * Runs a DeviceCopier against a real SQLite file that the test holds open and edits through its
 * own connection, then judges the outcome by listing, opening and comparing the files in the sync
 * folder. A copier test usually fills the live file, makes the sync folder, attaches a signal spy,
 * starts the copier and waits for a round before it looks. Inode numbers tell a replaced file from
 * an untouched one, and the round interval decides whether a second round can fall within the
 * test. File naming and device identity are tested apart, without a copier.
 */
#include "devices/DeviceCopier.h"
#include "devices/DeviceIdentity.h"
#include "devices/DeviceManifest.h"
#include "devices/MonthFiles.h"
#include "store/MigrationRunner.h"
#include "store/Schema.h"
#include "store/StoredTime.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <sys/stat.h>

using namespace std::chrono;

namespace {

// Thirty-two hexadecimal digits. The copier's folder inside the sync folder bears this name, which
// unusableFolderIsReported relies on to put a file in its way.
constexpr auto deviceId = "0123456789abcdef0123456789abcdef";

// A data file as the tracker leaves it, written by a connection of the test.
class LiveFile {
public:
    // The connection stays open as long as the object lives, so the copier reads a file that
    // another connection has open. The create flag is needed because the temporary folder starts
    // empty.
    explicit LiveFile(const QString& path)
        : m_db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        MigrationRunner runner(Schema::bookkeepingTable);
        // Registration has to come before migrate(): with nothing registered, app_sessions would
        // not be created and the first add() would throw.
        Schema::registerMigrations(runner);
        runner.migrate(m_db);
    }
    // The name repeats the bundle and endTime repeats the start whatever the duration, so tests
    // should rely on startTime and duration alone. No transaction is opened, so the row is
    // committed when this returns and other connections can read it.
    void add(const char* bundle, const std::string& start, double seconds)
    {
        SQLite::Statement insert(m_db, "INSERT INTO app_sessions (bundleID, appName, startTime, "
                                       "endTime, duration) VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, bundle);
        insert.bind(2, bundle);
        insert.bind(3, start);
        insert.bind(4, start);
        insert.bind(5, seconds);
        insert.exec();
    }
    // Commits at once, as add() does, unless the SQL opens a transaction itself.
    void exec(const std::string& sql) { m_db.exec(sql); }

private:
    SQLite::Database m_db;
};

// Rows and seconds per month, as sqlite3 sums them from a file.
QPair<qint64, double> sums(const QString& path)
{
    // Read-only, so a missing file throws instead of being created empty and counted as zero rows.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // total() gives 0.0 for a table without rows, where sum() would give NULL.
    SQLite::Statement query(db, "SELECT count(*), total(duration) FROM app_sessions");
    // An aggregate without GROUP BY yields exactly one row, even from an empty table, so the
    // result of the step needs no check.
    query.executeStep();
    return {query.getColumn(0).getInt64(), query.getColumn(1).getDouble()};
}

// Cuts the stored form of the current time to its date, ten characters such as 2024-01-31.
// Appending " 00:00:00.000" then gives a start time of the current day in the table's own text
// form.
std::string today()
{
    return StoredTime::format(system_clock::now()).left(10).toStdString();
}

QString dayFile(const std::string& day)
{
    // fileName() takes a day key as well as a month key: 2024-02-29 gives sessions-2024-02-29.db.
    return QString::fromStdString(MonthFiles::fileName(day));
}

// A file written in place keeps its number, while one put in its place has another. A path that
// cannot be read gives 0, so a file that vanished also counts as changed.
ino_t inode(const QString& path)
{
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Holds no fields and has no init or cleanup: a test that needs files makes its own temporary
// folder, so no test depends on what another left behind.
class DeviceCopiesTest : public QObject {
    Q_OBJECT

private slots:
    void monthFileNames_data();
    void monthFileNames();
    void copiesEachMonthWhole();
    void rewritesOnlyChangedMonths();
    void followsRemovalsOnFullRound();
    void aMonthOverBecomesOneFile();
    void aLaterStartChecksWhatChanged_data();
    void aLaterStartChecksWhatChanged();
    void unusableFolderIsReported_data();
    void unusableFolderIsReported();
    void identity_data();
    void identity();
};

void DeviceCopiesTest::monthFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Equals the empty string that monthFileNames() puts in place of a missing key. In these rows
    // the from and to columns are not compared.
    const QString none;
    QTest::newRow("a month") << "sessions-2026-12.db"
                             << "2026-12"
                             << "2026-12-01 00:00:00.000"
                             << "2027-01-01 00:00:00.000";
    // A leap day is a valid key, and its period ends on the first of March, not on a 30th of
    // February.
    QTest::newRow("a day") << "sessions-2024-02-29.db"
                           << "2024-02-29"
                           << "2024-02-29 00:00:00.000"
                           << "2024-03-01 00:00:00.000";
    // The shape is right but February 2026 has 28 days, so digits in the right places are not
    // enough.
    QTest::newRow("no such day") << "sessions-2026-02-30.db" << none << none << none;
    // Starts like a month file and ends in .db, so checking only the two ends of a name would let
    // it through.
    QTest::newRow("conflict copy")
        << "sessions-2026-12.sync-conflict-20261214-120000-ABC.db" << none << none << none;
    QTest::newRow("temporary") << ".tmp-sessions-2026-12.db-42" << none << none << none;
    QTest::newRow("month 13") << "sessions-2026-13.db" << none << none << none;
    // Here a complete valid name is only the beginning, so the match has to reach the end of the
    // name.
    QTest::newRow("journal") << "sessions-2026-12.db-journal" << none << none << none;
}

void DeviceCopiesTest::monthFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const auto found = MonthFiles::keyOf(name.toStdString());
    QCOMPARE(found ? QString::fromStdString(*found) : QString(), key);
    if (found) {
        QCOMPARE(QString::fromStdString(MonthFiles::start(*found)), from);
        // The end is exclusive: it is the first moment of the next period, so December 2026 ends
        // at the start of January 2027.
        QCOMPARE(QString::fromStdString(MonthFiles::end(*found)), to);
        // Key and name must convert both ways without loss.
        QCOMPARE(MonthFiles::fileName(*found), name.toStdString());
    }
}

void DeviceCopiesTest::copiesEachMonthWhole()
{
    QTemporaryDir home;
    const QString live = home.filePath(QStringLiteral("data.db"));
    LiveFile file(live);
    // One millisecond apart on either side of midnight: the first row belongs to January's file,
    // the second, exactly on the boundary, to February's.
    file.add("xterm", "2024-01-31 23:59:59.999", 10);
    file.add("xterm", "2024-02-01 00:00:00.000", 20.5);
    file.add("foot", today() + " 00:00:00.000", 30);
    QDir().mkpath(home.filePath(QStringLiteral("Sync")));

    // With an hour between rounds only the first one falls within the test.
    DeviceCopier copier(
        DeviceSettings(home.filePath(QStringLiteral("Sync")), QStringLiteral("Laptop")),
        QString::fromLatin1(deviceId), live, seconds(3600));
    // Attached before start(), so that a quick first round cannot go unnoticed.
    QSignalSpy copied(&copier, &DeviceCopier::copied);
    copier.start();
    QVERIFY(copied.wait(5000));
    QCOMPARE(copier.problem(), QString());

    const QDir folder(copier.deviceFolder());
    QStringList expected{QStringLiteral("device.json"), QStringLiteral("sessions-2024-01.db"),
                         QStringLiteral("sessions-2024-02.db"), dayFile(today())};
    // The directory listing comes back in name order, so the expected names are put in order too.
    expected.sort();
    // No temporary or journal file is left for a sync tool to carry.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), expected);
    QCOMPARE(sums(folder.filePath(QStringLiteral("sessions-2024-01.db"))),
             qMakePair(qint64(1), 10.0));
    QCOMPARE(sums(folder.filePath(QStringLiteral("sessions-2024-02.db"))),
             qMakePair(qint64(1), 20.5));

    const auto manifest = DeviceManifest::read(folder.path());
    QVERIFY(manifest);
    QCOMPARE(manifest->id, QString::fromLatin1(deviceId));
    QCOMPARE(manifest->name, QStringLiteral("Laptop"));
    QCOMPARE(manifest->rows, 3);
    QCOMPARE(manifest->schemaVersion, DeviceManifest::currentSchema);
    // Day files are counted as well: two past months and the current day make three.
    QCOMPARE(manifest->months.size(), std::size_t(3));
    // The copies are private, like the data file.
    QCOMPARE(QFile::permissions(folder.filePath(QStringLiteral("sessions-2024-01.db"))) & 0x0077,
             QFileDevice::Permissions());
}

void DeviceCopiesTest::rewritesOnlyChangedMonths()
{
    QTemporaryDir home;
    const QString live = home.filePath(QStringLiteral("data.db"));
    LiveFile file(live);
    file.add("xterm", "2024-01-10 10:00:00.000", 10);
    file.add("foot", today() + " 00:00:00.000", 30);
    QDir().mkpath(home.filePath(QStringLiteral("Sync")));
    // Rounds 50 ms apart let the copier find the update below without being asked.
    DeviceCopier copier(DeviceSettings(home.filePath(QStringLiteral("Sync")), {}),
                        QString::fromLatin1(deviceId), live, milliseconds(50));
    QSignalSpy copied(&copier, &DeviceCopier::copied);
    copier.start();
    QVERIFY(copied.wait(5000));
    const QDir folder(copier.deviceFolder());
    const QString old = folder.filePath(QStringLiteral("sessions-2024-01.db"));
    const QString current = folder.filePath(dayFile(today()));
    const ino_t oldInode = inode(old);
    const ino_t currentInode = inode(current);

    // A checkpoint updates the open session's row: only today's file is new.
    file.exec("UPDATE app_sessions SET duration = 90 WHERE bundleID = 'foot'");
    QVERIFY(copied.wait(5000));
    QCOMPARE(sums(current), qMakePair(qint64(1), 90.0));
    // A new inode shows that the day's file was replaced, not edited in place.
    QVERIFY(inode(current) != currentInode);
    QCOMPARE(inode(old), oldInode);

    // Nothing changed: no round writes anything.
    copied.clear();
    // Half a second leaves room for about ten rounds at 50 ms; false means that none of them
    // emitted the signal.
    QVERIFY(!copied.wait(500));
}

void DeviceCopiesTest::followsRemovalsOnFullRound()
{
    QTemporaryDir home;
    const QString live = home.filePath(QStringLiteral("data.db"));
    LiveFile file(live);
    file.add("xterm", "2024-01-10 10:00:00.000", 10);
    file.add("xterm", "2024-03-10 10:00:00.000", 12);
    QDir().mkpath(home.filePath(QStringLiteral("Sync")));
    DeviceCopier copier(DeviceSettings(home.filePath(QStringLiteral("Sync")), {}),
                        QString::fromLatin1(deviceId), live, seconds(3600));
    QSignalSpy copied(&copier, &DeviceCopier::copied);
    copier.start();
    QVERIFY(copied.wait(5000));
    // Start times are compared as text, which matches time order in this format: 2024-01-10 sorts
    // before the limit and goes, 2024-03-10 stays.
    file.exec("DELETE FROM app_sessions WHERE startTime < '2024-02-01'");
    // Asked for only after the deletion is committed. The next regular round is an hour away, so
    // this request is what brings the second signal.
    copier.requestFullRound();
    QVERIFY(copied.wait(5000));
    const QDir folder(copier.deviceFolder());
    QVERIFY(!folder.exists(QStringLiteral("sessions-2024-01.db")));
    QVERIFY(folder.exists(QStringLiteral("sessions-2024-03.db")));
    QCOMPARE(DeviceManifest::read(folder.path())->rows, 1);
}

void DeviceCopiesTest::aMonthOverBecomesOneFile()
{
    QTemporaryDir home;
    const QString live = home.filePath(QStringLiteral("data.db"));
    LiveFile file(live);
    file.add("xterm", "2026-11-10 10:00:00.000", 10);
    file.add("xterm", "2026-11-30 22:00:00.000", 60);
    QDir().mkpath(home.filePath(QStringLiteral("Sync")));
    // The copier reads the clock on its own thread.
    std::atomic<system_clock::rep> clock =
        system_clock::time_point(sys_days{2026y / November / 30} + 23h).time_since_epoch().count();
    // The lambda refers to the clock by reference, so the clock must be declared before the copier
    // and thus destroyed after it.
    DeviceCopier copier(DeviceSettings(home.filePath(QStringLiteral("Sync")), {}),
                        QString::fromLatin1(deviceId), live, milliseconds(50), [&clock] {
                            return system_clock::time_point(system_clock::duration(clock.load()));
                        });
    QSignalSpy copied(&copier, &DeviceCopier::copied);
    copier.start();
    QVERIFY(copied.wait(5000));
    const QDir folder(copier.deviceFolder());
    const auto files = [&folder] {
        return folder.entryList({QStringLiteral("sessions-*")}, QDir::Files);
    };
    // At 23:00 on the 30th November is not over yet, so each day with rows has a file of its own.
    QCOMPARE(files(), (QStringList{QStringLiteral("sessions-2026-11-10.db"),
                                   QStringLiteral("sessions-2026-11-30.db")}));

    // Past midnight into December, the open session's row grows once more:
    // November is over and becomes one file in place of its days.
    clock =
        system_clock::time_point(sys_days{2026y / December / 1} + 30min).time_since_epoch().count();
    // The clock moves first, so a round that sees this change also finds the month over. The
    // seconds become 10 + 5400 = 5410.
    file.exec("UPDATE app_sessions SET duration = 5400 WHERE startTime >= '2026-11-30'");
    // The joined names equal this single one only when the month's file is there and both day
    // files are gone; until then the check is repeated.
    QTRY_COMPARE_WITH_TIMEOUT(files().join(u' '), QStringLiteral("sessions-2026-11.db"), 5000);
    QCOMPARE(sums(folder.filePath(QStringLiteral("sessions-2026-11.db"))),
             qMakePair(qint64(2), 5410.0));
    QCOMPARE(DeviceManifest::read(folder.path())->months.size(), std::size_t(1));
}

void DeviceCopiesTest::aLaterStartChecksWhatChanged_data()
{
    QTest::addColumn<QString>("whileStopped");
    QTest::addColumn<bool>("januaryRewritten");
    QTest::addColumn<qint64>("januaryRows"); // 0: the file is gone
    QTest::newRow("nothing") << "" << false << qint64(2);
    QTest::newRow("a row added")
        << "INSERT INTO app_sessions (bundleID, appName, startTime, "
           "duration) VALUES ('foot', 'foot', '2024-01-20 10:00:00.000', 5)"
        << true << qint64(3);
    // Only the row of the 10th sorts before the limit; the one of the 12th remains, hence one row.
    QTest::newRow("a row removed by hand")
        << "DELETE FROM app_sessions WHERE startTime < '2024-01-11'" << true << qint64(1);
    // The shorter text 2024-02 sorts after both January rows and before the March one, so January
    // is emptied and March is left alone.
    QTest::newRow("the month removed")
        << "DELETE FROM app_sessions WHERE startTime < '2024-02'" << true << qint64(0);
}

void DeviceCopiesTest::aLaterStartChecksWhatChanged()
{
    QFETCH(QString, whileStopped);
    QFETCH(bool, januaryRewritten);
    QFETCH(qint64, januaryRows);
    QTemporaryDir home;
    const QString live = home.filePath(QStringLiteral("data.db"));
    LiveFile file(live);
    file.add("xterm", "2024-01-10 10:00:00.000", 10);
    file.add("xterm", "2024-01-12 10:00:00.000", 10);
    file.add("xterm", "2024-03-10 10:00:00.000", 12);
    const QString sync = home.filePath(QStringLiteral("Sync"));
    QDir().mkpath(sync);
    QString january;
    {
        // This copier is destroyed at the end of the block, so the edit that follows happens while
        // none is running. The path is kept outside the block for the later checks.
        DeviceCopier copier(DeviceSettings(sync, {}), QString::fromLatin1(deviceId), live,
                            seconds(3600));
        QSignalSpy copied(&copier, &DeviceCopier::copied);
        copier.start();
        QVERIFY(copied.wait(5000));
        january = QDir(copier.deviceFolder()).filePath(QStringLiteral("sessions-2024-01.db"));
    }
    const ino_t before = inode(january);
    const ino_t march =
        inode(QFileInfo(january).dir().filePath(QStringLiteral("sessions-2024-03.db")));
    if (!whileStopped.isEmpty())
        file.exec(whileStopped.toStdString());

    DeviceCopier again(DeviceSettings(sync, {}), QString::fromLatin1(deviceId), live,
                       seconds(3600));
    again.start();
    // Takes the place of a spy on copied: when nothing changed no signal would come to wait for.
    // The checks below need the round to be done when this returns.
    again.finish(seconds(5));
    if (januaryRows == 0) {
        QVERIFY(!QFileInfo::exists(january));
    } else {
        // The row count shows that the content is right, the inode whether the file was written at
        // all; a needless rewrite would pass the first check alone.
        QCOMPARE(sums(january).first, januaryRows);
        QCOMPARE(inode(january) != before, januaryRewritten);
    }
    // A month nothing touched is never written again.
    QCOMPARE(inode(QFileInfo(january).dir().filePath(QStringLiteral("sessions-2024-03.db"))),
             march);
}

void DeviceCopiesTest::unusableFolderIsReported_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << "none"
                             << "does not exist";
    QTest::newRow("a file in the way") << "file"
                                       << "cannot be written";
}

void DeviceCopiesTest::unusableFolderIsReported()
{
    QFETCH(QString, setUp);
    QFETCH(QString, said);
    QTemporaryDir home;
    const QString live = home.filePath(QStringLiteral("data.db"));
    LiveFile file(live);
    file.add("xterm", "2024-01-10 10:00:00.000", 10);
    const QString sync = home.filePath(QStringLiteral("Sync"));
    if (setUp == QLatin1String("file")) {
        // Where this device's folder goes there is a file: as unwritable as
        // a read-only folder, also for root.
        QDir().mkpath(sync);
        // Opening for writing creates the file, which is all that is needed to keep a folder of
        // that name from being made.
        QFile blocker(QDir(sync).filePath(QString::fromLatin1(deviceId)));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    DeviceCopier copier(DeviceSettings(sync, {}), QString::fromLatin1(deviceId), live,
                        seconds(3600));
    // The problem signal is watched instead of copied, since a round that cannot write is expected
    // to report rather than succeed.
    QSignalSpy problem(&copier, &DeviceCopier::problemChanged);
    copier.start();
    QVERIFY(problem.wait(5000));
    QVERIFY2(copier.problem().contains(said), qPrintable(copier.problem()));
    // The sync folder is never made for the user.
    if (setUp == QLatin1String("none"))
        QVERIFY(!QFileInfo::exists(sync));
}

void DeviceCopiesTest::identity_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("sameMachine");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("copied");
    // The word id in the first column is a marker, not file content: identity() replaces it with
    // an id generated by an earlier run. Other non-empty values are written to the file as they
    // are.
    QTest::newRow("first run") << QByteArray() << true << false << false;
    QTest::newRow("same machine") << QByteArray("id") << true << true << false;
    QTest::newRow("copied home") << QByteArray("id") << false << false << true;
    // An unreadable id is replaced like a missing one, and does not count as a copied home.
    QTest::newRow("garbage") << QByteArray("not an id\n") << true << false << false;
}

void DeviceCopiesTest::identity()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, sameMachine);
    QFETCH(bool, kept);
    QFETCH(bool, copied);
    QTemporaryDir data;
    const QString machine = data.filePath(QStringLiteral("machine-id"));
    // Opening for writing truncates, so a second call replaces the machine's id. The file is
    // closed on return, before any DeviceIdentity reads it.
    const auto writeMachine = [&](const QByteArray& id) {
        QFile file(machine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(id);
    };
    writeMachine("aaaa1111\n");
    QString first;
    if (stored == "id") {
        // The temporary object stands for an earlier run: it makes the id and leaves it in the
        // data folder for the next one to find.
        first = DeviceIdentity(data.path(), machine).id();
    } else if (!stored.isEmpty()) {
        QFile file(data.filePath(QStringLiteral("device-id")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    // Changing the machine after the id was stored, with the data folder untouched, is how a home
    // copied to another computer looks.
    if (!sameMachine)
        writeMachine("bbbb2222\n");
    const DeviceIdentity identity(data.path(), machine);
    QVERIFY(DeviceIdentity::isValidId(identity.id()));
    // Without an earlier run first is empty, so kept must be false whatever the new id is.
    QCOMPARE(!first.isEmpty() && identity.id() == first, kept);
    QCOMPARE(identity.copied(), copied);
    // The mask covers the group and other bits of Qt's permission flags; nothing left under it
    // means that only the owner has access.
    QCOMPARE(QFile::permissions(data.filePath(QStringLiteral("device-id"))) & 0x0077,
             QFileDevice::Permissions());
    // The id made now is the one the next run reads.
    QCOMPARE(DeviceIdentity(data.path(), machine).id(), identity.id());
}

// The spies need an event loop to wait in but no display, so a core application is enough.
QTEST_GUILESS_MAIN(DeviceCopiesTest)
#include "tst_device_copies.moc"
