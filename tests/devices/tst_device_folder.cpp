/*
 * Builds real copies of two devices in a temporary sync folder, damages the first device's copy in
 * the way the test row names, and scans the folder as the second device. The scan must report that
 * damage in the first device's problems and file count while the second device's entry stays free
 * of problems. Each row starts from a new folder, so no damage carries over.
 */
#include "devices/DeviceCopier.h"
#include "devices/DeviceFolder.h"
#include "store/MigrationRunner.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <functional>

namespace {

// Listed in ascending order, which is also the order in which scan() expects the devices back.
constexpr auto idA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr auto idB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
constexpr auto idC = "cccccccccccccccccccccccccccccccc";

// A device's copy as the real copier writes it, with sessions in two months.
void writeCopy(const QString& sync, const QString& id, const QString& name)
{
    QTemporaryDir data;
    const QString live = data.filePath(QStringLiteral("data.db"));
    {
        // The inner block closes the database before the copier is given its path.
        SQLite::Database db(live.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        MigrationRunner runner(Schema::bookkeepingTable);
        Schema::registerMigrations(runner);
        runner.migrate(db);
        // Two months with sessions and none in February, so a whole copy has two session files,
        // not three.
        db.exec("INSERT INTO app_sessions (bundleID, appName, startTime, endTime, duration) VALUES "
                "('xterm', 'XTerm', '2024-01-10 10:00:00.000', '2024-01-10 10:00:10.000', 10), "
                "('xterm', 'XTerm', '2024-03-31 10:00:00.000', '2024-03-31 10:00:12.000', 12)");
    }
    DeviceCopier copier(DeviceSettings(sync, name), id, live, std::chrono::hours(1));
    // The spy must exist before start(). wait() runs the event loop and counts only signals that
    // arrive during the wait.
    QSignalSpy copied(&copier, &DeviceCopier::copied);
    copier.start();
    QVERIFY(copied.wait(5000));
}

// Replaces a file's content with what change makes of it. The file is closed between reading and
// writing, and Truncate leaves no old tail when the result is shorter.
void rewrite(const QString& path, const std::function<QByteArray(QByteArray)>& change)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = change(file.readAll());
    file.close();
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class DeviceFolderTest : public QObject {
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
};

void DeviceFolderTest::scan_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("files");       // of device A
    QTest::addColumn<QString>("problem"); // of device A; empty: none
    // An unreadable month drops out of the count (2 - 1 = 1), a conflict copy is not added to it,
    // and a newer schema rules out the device's files altogether.
    QTest::newRow("whole") << "" << 2 << "";
    QTest::newRow("not a database") << "garbage" << 1 << "sessions-2024-01.db is not a database";
    QTest::newRow("cut short") << "truncate" << 1 << "sessions-2024-01.db is cut short";
    QTest::newRow("conflict copy") << "conflict" << 2
                                   << "Sync-conflict copies found and ignored: "
                                      "sessions-2024-01.sync-conflict-20240201-101010-ABCDEFG.db";
    QTest::newRow("newer schema") << "schema" << 0 << "written by a newer Chronvel";
    QTest::newRow("no device.json") << "manifest" << 2 << "No device.json yet";
    QTest::newRow("one id, two folders") << "claim" << 2 << "all claim to be device";
}

void DeviceFolderTest::scan()
{
    QFETCH(QString, damage);
    QFETCH(int, files);
    QFETCH(QString, problem);
    QTemporaryDir sync;
    writeCopy(sync.path(), QString::fromLatin1(idA), QStringLiteral("Laptop"));
    writeCopy(sync.path(), QString::fromLatin1(idB), QStringLiteral("Desk"));
    // Folders of the sync tool and strays are no devices.
    QDir(sync.path()).mkpath(QStringLiteral(".stfolder"));
    QDir(sync.path()).mkpath(QStringLiteral("photos"));
    const QDir a(QDir(sync.path()).filePath(QString::fromLatin1(idA)));
    const QString january = a.filePath(QStringLiteral("sessions-2024-01.db"));
    if (damage == QLatin1String("garbage"))
        rewrite(january, [](QByteArray bytes) { return bytes.fill('x'); });
    // The first half keeps the SQLite header, so this differs from the garbage row, where every
    // byte is overwritten at unchanged length.
    if (damage == QLatin1String("truncate"))
        rewrite(january, [](QByteArray bytes) { return bytes.left(bytes.size() / 2); });
    if (damage == QLatin1String("conflict"))
        QVERIFY(QFile::copy(january,
                            a.filePath(QStringLiteral(
                                "sessions-2024-01.sync-conflict-20240201-101010-ABCDEFG.db"))));
    if (damage == QLatin1String("schema"))
        rewrite(a.filePath(QStringLiteral("device.json")), [](QByteArray bytes) {
            // Matches the exact text in device.json, spacing included. If the written schema
            // version or layout changes, nothing is replaced and this row fails.
            return bytes.replace("\"schemaVersion\": 1", "\"schemaVersion\": 7");
        });
    if (damage == QLatin1String("manifest"))
        QVERIFY(QFile::remove(a.filePath(QStringLiteral("device.json"))));
    if (damage == QLatin1String("claim")) {
        // A's folder copied under another id: its device.json still says A.
        const QDir c(QDir(sync.path()).filePath(QString::fromLatin1(idC)));
        // QFile::copy creates no folders, so the target must exist first.
        QVERIFY(QDir().mkpath(c.path()));
        for (const QString& name : a.entryList(QDir::Files))
            QVERIFY(QFile::copy(a.filePath(name), c.filePath(name)));
    }

    const QList<DeviceCopy> devices = DeviceFolder(sync.path(), QString::fromLatin1(idB)).scan();
    // A mismatch returns here, so the indexes below exist. Only the claim row adds a third device
    // folder.
    QCOMPARE(devices.size(), damage == QLatin1String("claim") ? 3 : 2);
    const DeviceCopy& deviceA = devices[0];
    const DeviceCopy& deviceB = devices[1];
    QCOMPARE(deviceA.id, QString::fromLatin1(idA));
    QVERIFY(!deviceA.thisDevice);
    QVERIFY(deviceB.thisDevice);
    QCOMPARE(deviceA.files.size(), files);
    if (problem.isEmpty()) {
        QCOMPARE(deviceA.problems, QStringList());
        QCOMPARE(deviceA.name, QStringLiteral("Laptop"));
        QCOMPARE(deviceA.sessions, 2);
        // The first session is on 10 January, yet the range starts on the 1st.
        QCOMPARE(deviceA.firstDay, QStringLiteral("2024-01-01"));
        QCOMPARE(deviceA.lastDay, QStringLiteral("2024-03-31"));
    } else {
        // Looks for a part of the joined text, so other problems may stand beside the expected
        // one.
        QVERIFY2(deviceA.problems.join(u' ').contains(problem),
                 qPrintable(deviceA.problems.join(u'|')));
    }
    // A problem of one device never hides the other.
    QCOMPARE(deviceB.problems, QStringList());
    QCOMPARE(deviceB.files.size(), 2);
    if (damage == QLatin1String("claim"))
        QVERIFY(devices[2].problems.join(u' ').contains(
            QStringLiteral("says it is device %1").arg(QLatin1String(idA))));
}

// Gives the test a QCoreApplication without a GUI, which the signal wait in writeCopy() needs.
QTEST_GUILESS_MAIN(DeviceFolderTest)
#include "tst_device_folder.moc"
