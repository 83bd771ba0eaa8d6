/*
 * Checks that saved sessions outlive two failures: a SIGKILL in the middle of saving, and a disk
 * without space. The first test runs a separate saver program on one database file again and
 * again, kills it, and compares the lines it printed with the rows in the file. The second drives
 * a DataStore in this process on a tiny tmpfs and expects what was queued while full to be written
 * in order later. Both read the table back with their own query, not through the store.
 */
#include "StoreFixture.h"
#include "store/DataStore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>

using namespace StoreFixture;

namespace {

// After a kill the file may hold a hot journal: only a connection that may
// write can roll it back, as the next start of the program would.
QString integrity(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    return QString::fromStdString(db.execAndGet("PRAGMA integrity_check").getString());
}

} // namespace

class StoreDurabilityTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void killedWhileSavingLosesNothingAcknowledged()
    {
        const QString path = m_dir.filePath("killed.db");
        QSet<QString> acknowledged;
        constexpr int runs = 25;
        for (int run = 0; run < runs; ++run) {
            QProcess saver;
            // The number passed rises by a million a run, from 0 to 24000000, which still fits an
            // int. The path stays the same, so a loss caused by an early kill still shows at the
            // end.
            saver.start(QStringLiteral(STORE_SAVER), {path, QString::number(run * 1000000)});
            QVERIFY(saver.waitForStarted());
            // Waits 100 to 499 ms, so the kill lands at a different point of the saver's work each
            // time.
            QTest::qWait(100 + int(QRandomGenerator::global()->bounded(400)));
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished());
            // What the saver printed before the kill is still readable after it ended. The newline
            // after the last line leaves an empty piece, which is skipped.
            for (const QByteArray& line : saver.readAllStandardOutput().split('\n')) {
                if (!line.isEmpty())
                    acknowledged.insert("s" + QString::fromLatin1(line));
            }
            QCOMPARE(integrity(path), QStringLiteral("ok"));
        }
        const QStringList stored =
            column(query(path, "SELECT bundleID FROM app_sessions"), "bundleID");
        const QSet<QString> storedSet(stored.begin(), stored.end());
        QCOMPARE(stored.size(), storedSet.size()); // none twice
        // With nothing acknowledged the loop below would pass without checking anything.
        QVERIFY(!acknowledged.isEmpty());
        // The check goes one way only: a session may be stored although the kill came before its
        // line was printed.
        for (const QString& bundle : std::as_const(acknowledged))
            QVERIFY2(storedSet.contains(bundle), qPrintable(bundle));
        qInfo("%d runs killed with SIGKILL: %lld sessions acknowledged, %lld stored, all "
              "acknowledged present, integrity ok after each",
              runs, acknowledged.size(), stored.size());
    }

    void aFullDiskHoldsSessionsUntilThereIsSpace()
    {
        const QString mountPoint = m_dir.filePath("small");
        QDir().mkpath(mountPoint);
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mountPoint}) !=
            0)
            QSKIP("cannot mount a small tmpfs here (needs root and mount rights)");
        // Declared before the store and the filler file, so it runs after both are destroyed; a
        // file still open there would make umount fail. It also runs when a failed check returns
        // early.
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint}); });

        const QString path = mountPoint + "/Chronvel/data.db";
        DataStore store(path);
        AppSession first = session("before", utc(2024, 5, 1, 9), 30);
        store.saveSession(first);
        QVERIFY(store.flush());

        // Fill the disk to the last byte.
        QFile filler(mountPoint + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // QFile buffers what it is given, so the flush is what brings a full disk to light. At
        // most 64 blocks of 4096 bytes fit in 256k.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // A removed file keeps its blocks while it is open, so it must be closed for the removal
        // below to free space.
        filler.close();

        const QString longName(2000, QChar(u'n')); // every session needs new pages
        for (int i = 0; i < 40; ++i) {
            AppSession s = session(QStringLiteral("full%1").arg(i, 2, 10, QChar(u'0')),
                                   utc(2024, 5, 1, 10, i), 30, longName);
            store.saveSession(s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!store.savingProblem().isEmpty(), 5000);
        QVERIFY(store.pendingCount() > 0);
        qInfo("while full: %s; %zu sessions queued", qPrintable(store.savingProblem()),
              store.pendingCount());

        QVERIFY(QFile::remove(filler.fileName()));
        QVERIFY(store.flush(std::chrono::seconds(10)));
        QTRY_VERIFY(store.savingProblem().isEmpty());
        const QStringList stored =
            column(query(path, "SELECT bundleID FROM app_sessions ORDER BY id"), "bundleID");
        // One session from before plus 40 queued ones. The set of the same size shows that
        // retrying stored none twice, and the first and last rows show that the order was kept.
        QCOMPARE(stored.size(), 41);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), 41);
        QCOMPARE(stored.first(), QStringLiteral("before"));
        QCOMPARE(stored.last(), QStringLiteral("full39"));
    }
};

QTEST_GUILESS_MAIN(StoreDurabilityTest)
#include "tst_store_durability.moc"
