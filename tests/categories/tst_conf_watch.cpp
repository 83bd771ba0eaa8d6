// Chronvel.conf is followed however it changes: replaced whole (editors, the
// settings page), written in place, removed, or created with its directory.
#include "categories/ConfWatch.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Within a second of the change, as the tracker promises.
constexpr int promiseMs = 1000;

void replaceWhole(const QString& path, const QByteArray& text)
{
    QSaveFile file(path); // a new file renamed over the old one
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    QVERIFY(file.commit());
}

void writeInPlace(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class ConfWatchTest final : public QObject {
    Q_OBJECT

private slots:
    void followsEveryKindOfChange();
    void aDirectoryMadeLaterIsFollowed();
};

void ConfWatchTest::followsEveryKindOfChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Chronvel.conf"));
    writeInPlace(path, "[limits]\nxterm=1h\n");
    ConfWatch watch(path);
    QCOMPARE(watch.text(), QByteArray("[limits]\nxterm=1h\n"));
    QSignalSpy changed(&watch, &ConfWatch::changed);

    replaceWhole(path, "[limits]\nxterm=2h\n");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, promiseMs);
    QCOMPARE(watch.text(), QByteArray("[limits]\nxterm=2h\n"));
    // The watch survived the replacement: a second one is seen too.
    replaceWhole(path, "[limits]\nxterm=3h\n");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, promiseMs);

    writeInPlace(path, "[limits]\nxterm=4h\n");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, promiseMs);
    QCOMPARE(watch.text(), QByteArray("[limits]\nxterm=4h\n"));

    // The same text again, or another file beside it, is no news.
    replaceWhole(path, "[limits]\nxterm=4h\n");
    writeInPlace(dir.filePath(QStringLiteral("other.conf")), "x");
    QTest::qWait(2 * ConfWatch::settleMs + 200);
    QCOMPARE(changed.count(), 3);

    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, promiseMs);
    QCOMPARE(watch.text(), QByteArray());
    writeInPlace(path, "[goals]\nide=1h\n");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 5, promiseMs);
    QCOMPARE(watch.text(), QByteArray("[goals]\nide=1h\n"));
}

void ConfWatchTest::aDirectoryMadeLaterIsFollowed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/Chronvel/Chronvel.conf"));
    ConfWatch watch(path);
    QCOMPARE(watch.text(), QByteArray());
    QSignalSpy changed(&watch, &ConfWatch::changed);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QTest::qWait(2 * ConfWatch::settleMs + 100);
    QCOMPARE(changed.count(), 0); // an empty directory says nothing new
    replaceWhole(path, "[limits]\nGames=1h\n");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, promiseMs);
    QCOMPARE(watch.text(), QByteArray("[limits]\nGames=1h\n"));
}

QTEST_GUILESS_MAIN(ConfWatchTest)
#include "tst_conf_watch.moc"
