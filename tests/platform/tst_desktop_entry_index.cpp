// The index of installed applications: which file wins for an id, which
// entry describes a window, and that it follows changes on disk.
#include "platform/desktop/DesktopEntryIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// Builds small trees of .desktop files in a temporary directory, points the XDG variables at them
// and asks a real index about them. The order inside a test matters: what is written before the
// index is constructed is there for its first questions, while a later change arrives only as the
// event loop runs, and is announced by changed(). The directories rank home, system, vendor. Qt
// Test calls init() before each test and each data row, so every run starts from an empty tree.
class DesktopEntryIndexTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void earlierDirectoryWinsAndHiddenRemoves();
    void match_data();
    void match();
    void followsChangesOnDisk();
    void hostileEntriesAreSkippedOrCut();
    void aRescanRunsOffTheGuiThread();

private:
    void write(const QString& dataDir, const QString& relativePath, const QByteArray& keys);

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_home, m_system, m_vendor;
};

void DesktopEntryIndexTest::init()
{
    // Replacing the pointer deletes the previous tree, so files of one row cannot turn up in the
    // next.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_home = m_root->filePath(QStringLiteral("home"));
    m_system = m_root->filePath(QStringLiteral("system"));
    m_vendor = m_root->filePath(QStringLiteral("vendor"));
    for (const QString& dir : {m_system, m_vendor})
        QVERIFY(QDir().mkpath(dir + QLatin1String("/applications")));
    QVERIFY(QDir().mkpath(m_home)); // without an applications directory yet
    qputenv("XDG_DATA_HOME", m_home.toLocal8Bit());
    // The order in this list is the precedence the tests rely on: system comes before vendor, and
    // XDG_DATA_HOME before both.
    qputenv("XDG_DATA_DIRS", (m_system + u':' + m_vendor).toLocal8Bit());
}

// Writes one entry below dataDir's applications directory and creates the directories it lacks;
// the first write to m_home is therefore what brings its applications directory into being. The
// file is closed on return, so its content is complete before the caller goes on.
void DesktopEntryIndexTest::write(const QString& dataDir, const QString& relativePath,
                                  const QByteArray& keys)
{
    const QString path = dataDir + QLatin1String("/applications/") + relativePath;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Entries are applications unless the keys name a type themselves, as link.desktop does with
    // Type=Link.
    const QByteArray type = keys.contains("Type=") ? QByteArray() : "Type=Application\n";
    file.write("[Desktop Entry]\n" + type + keys);
}

void DesktopEntryIndexTest::earlierDirectoryWinsAndHiddenRemoves()
{
    write(m_home, QStringLiteral("shared.desktop"), "Name=Home\n");
    write(m_system, QStringLiteral("shared.desktop"), "Name=System\n");
    // The hidden copy still claims the id "gone", so the vendor's visible copy, further down the
    // order, must not show through.
    write(m_system, QStringLiteral("gone.desktop"),
          "Name=Hidden by the system copy\nHidden=true\n");
    write(m_vendor, QStringLiteral("gone.desktop"), "Name=Vendor\n");
    // A subdirectory becomes part of the id, with "-" for the slash: kde/konsole.desktop is found
    // as kde-konsole.
    write(m_vendor, QStringLiteral("kde/konsole.desktop"), "Name=Konsole\n");
    write(m_vendor, QStringLiteral("link.desktop"), "Name=Link\nType=Link\n");

    const DesktopEntryIndex index;
    QVERIFY(index.find(QStringLiteral("shared")));
    QCOMPARE(index.find(QStringLiteral("shared"))->name(QString()), QStringLiteral("Home"));
    QVERIFY(!index.find(QStringLiteral("gone")));
    QVERIFY(index.find(QStringLiteral("kde-konsole")));
    QCOMPARE(index.find(QStringLiteral("kde-konsole"))->path(),
             m_vendor + QLatin1String("/applications/kde/konsole.desktop"));
    QVERIFY(!index.find(QStringLiteral("link")));
}

// The rows fix the order in which match() tries its clues: StartupWMClass, then the id, then the
// program. An empty id column means that no entry may match.
void DesktopEntryIndexTest::match_data()
{
    QTest::addColumn<QString>("wmClass");
    QTest::addColumn<QString>("wmInstance");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("id");

    // The paths are resolved because /bin or the program itself can be a symbolic link.
    const QString sleep = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
    const QString cat = QFileInfo(QStringLiteral("/bin/cat")).canonicalFilePath();
    // Two entries claim XTerm; a-hidden-term is NoDisplay, so term is chosen although the other
    // comes first by name.
    QTest::newRow("StartupWMClass, shown entry wins") << "XTerm"
                                                      << "xterm"
                                                      << ""
                                                      << "term";
    QTest::newRow("StartupWMClass on the instance") << "Whatever"
                                                    << "bazinst"
                                                    << ""
                                                    << "baz";
    // The class Foo would fit the id foo, but the instance equals baz's StartupWMClass, and that
    // clue is tried on both names before any id.
    QTest::newRow("StartupWMClass before the id") << "Foo"
                                                  << "bazinst"
                                                  << ""
                                                  << "baz";
    QTest::newRow("id ignoring case, class") << "FOO"
                                             << "x"
                                             << ""
                                             << "foo";
    QTest::newRow("id ignoring case, instance") << "X"
                                                << "foo"
                                                << ""
                                                << "foo";
    // Both clues fit here: the name leads to foo, the program to sleeper.
    QTest::newRow("id before the program") << "foo"
                                           << "foo" << sleep << "foo";
    QTest::newRow("program") << "Q"
                             << "q" << sleep << "sleeper";
    // reader runs cat but has Terminal=true: its window would belong to the terminal emulator, so
    // the program says nothing about it.
    QTest::newRow("terminal program is not the window's") << "Q"
                                                          << "q" << cat << "";
    QTest::newRow("nothing") << "Q"
                             << "q"
                             << "/nonexistent"
                             << "";
    // Neither xterm nor XTERM equals XTerm, and no entry has such an id to fall back on.
    QTest::newRow("StartupWMClass is exact") << "xterm"
                                             << "XTERM"
                                             << ""
                                             << "";
    // Case is ignored only for comparing; the id returned keeps the capitals of the file name.
    QTest::newRow("id with capitals, ignoring case") << "ORG.EXAMPLE.MIXED"
                                                     << "x"
                                                     << ""
                                                     << "org.Example.Mixed";
    // DUP fits both dup and Dup, and one of them has to win the same way each time.
    QTest::newRow("ids equal ignoring case: the first read") << "x"
                                                             << "DUP"
                                                             << ""
                                                             << "Dup";
    QTest::newRow("a hidden id is no match") << "Hid"
                                             << "hid"
                                             << ""
                                             << "";
}

void DesktopEntryIndexTest::match()
{
    QFETCH(QString, wmClass);
    QFETCH(QString, wmInstance);
    QFETCH(QString, executable);
    QFETCH(QString, id);

    // All files are written for every row, so each clue is tested against entries that compete for
    // the same window.
    write(m_system, QStringLiteral("a-hidden-term.desktop"),
          "StartupWMClass=XTerm\nNoDisplay=true\n");
    write(m_system, QStringLiteral("term.desktop"), "StartupWMClass=XTerm\n");
    write(m_system, QStringLiteral("foo.desktop"), "Name=Foo\n");
    write(m_system, QStringLiteral("baz.desktop"), "StartupWMClass=bazinst\n");
    // Exec names the program without a directory and with a field code; it must still come out as
    // the resolved path of sleep.
    write(m_system, QStringLiteral("sleeper.desktop"), "Exec=sleep %f\n");
    write(m_system, QStringLiteral("reader.desktop"), "Exec=/bin/cat\nTerminal=true\n");
    write(m_system, QStringLiteral("org.Example.Mixed.desktop"), "Name=Mixed\n");
    write(m_system, QStringLiteral("dup.desktop"), "Name=lower\n");
    write(m_system, QStringLiteral("Dup.desktop"), "Name=capital\n");
    write(m_system, QStringLiteral("hid.desktop"), "Hidden=true\n");

    const DesktopEntryIndex index;
    const DesktopEntryIndex::Entry* entry = index.match(wmClass, wmInstance, executable);
    // match() returns null when nothing fits, which becomes the empty id of the table.
    QCOMPARE(entry ? entry->id : QString(), id);
}

void DesktopEntryIndexTest::followsChangesOnDisk()
{
    DesktopEntryIndex index;
    // The spy is attached after construction, so only later changes are counted.
    QSignalSpy changed(&index, &DesktopEntryIndex::changed);
    QVERIFY(!index.find(QStringLiteral("late")));

    // The user's applications directory does not exist yet.
    write(m_home, QStringLiteral("late.desktop"), "Name=Late\n");
    // QTRY_VERIFY runs the event loop while it waits; a plain QVERIFY would ask before the change
    // could be noticed.
    QTRY_VERIFY(index.find(QStringLiteral("late")));

    write(m_system, QStringLiteral("sub/later.desktop"), "Name=Later\n");
    QTRY_VERIFY(index.find(QStringLiteral("sub-later")));
    // The directory sub is itself new, so this second file is seen only if the index began to
    // follow sub after finding it.
    write(m_system, QStringLiteral("sub/latest.desktop"), "Name=Latest\n");
    QTRY_VERIFY(index.find(QStringLiteral("sub-latest")));

    QVERIFY(QFile::remove(m_home + QLatin1String("/applications/late.desktop")));
    QTRY_VERIFY(!index.find(QStringLiteral("late")));
    // Three additions and one removal, each awaited before the next, give at least four signals.
    // There may be more, since creating a directory and writing its file can be noticed
    // separately.
    QVERIFY(changed.count() >= 4);
}

void DesktopEntryIndexTest::hostileEntriesAreSkippedOrCut()
{
    const QString apps = m_system + QLatin1String("/applications/");
    write(m_system, QStringLiteral("good.desktop"), "Name=Good\n");
    // Reading /dev/zero never reaches an end, and opening a FIFO for reading normally blocks until
    // a writer appears.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), apps + QLatin1String("zero.desktop")));
    QCOMPARE(::mkfifo(QFile::encodeName(apps + QLatin1String("fifo.desktop")).constData(), 0600),
             0);
    {
        // 100 MB, most of it one Name line.
        QFile huge(apps + QLatin1String("huge.desktop"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Type and Exec come before the long Name, so they are complete lines within the part that
        // is read and the entry still counts.
        huge.write("[Desktop Entry]\nType=Application\nExec=huge\nName=");
        const QByteArray chunk(1 << 20, 'n');
        for (int i = 0; i < 100; ++i)
            QCOMPARE(huge.write(chunk), qint64(chunk.size()));
    }
    const DesktopEntryIndex index; // returns: neither /dev/zero nor the FIFO holds it
    QVERIFY(index.find(QStringLiteral("good")));
    QVERIFY(!index.find(QStringLiteral("zero")));
    QVERIFY(!index.find(QStringLiteral("fifo")));
    // The huge entry is read up to its cap; its unfinished last line is dropped.
    const DesktopEntryIndex::Entry* huge = index.find(QStringLiteral("huge"));
    QVERIFY(huge);
    // The cut Name line was the only one, so there is no name at all, not a shortened one.
    QCOMPARE(huge->name(QString()), std::nullopt);
}

void DesktopEntryIndexTest::aRescanRunsOffTheGuiThread()
{
    // Enough files to make a rescan last for several turns of the event loop.
    for (int i = 0; i < 10000; ++i)
        write(m_system, QStringLiteral("many/app%1.desktop").arg(i), "Name=Many\n");
    DesktopEntryIndex index;
    QVERIFY(index.find(QStringLiteral("many-app9999")));
    QSignalSpy changed(&index, &DesktopEntryIndex::changed);

    write(m_system, QStringLiteral("many/new.desktop"), "Name=New\n");
    // While the directories are read again, the event loop keeps running and
    // the old catalog keeps answering.
    int turnsDuringScan = 0;
    QTimer turn;
    // An interval of 0 fires on each pass of the event loop, so the timer counts the passes made
    // while isReading() holds.
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, this, [&] {
        if (index.isReading()) {
            ++turnsDuringScan;
            QVERIFY(index.find(QStringLiteral("many-app5000")));
        }
    });
    turn.start();
    // Waits up to 20 seconds instead of the default five, as the whole tree is read again.
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 20000);
    turn.stop();
    // The new catalog must hold the added entry as well as the old ones.
    QVERIFY(index.find(QStringLiteral("many-new")));
    QVERIFY(index.find(QStringLiteral("many-app0")));
    // A scan on this thread would keep the timer from firing until it was over, and the count
    // would stay 0.
    QVERIFY2(turnsDuringScan > 0, qPrintable(QString::number(turnsDuringScan)));
}

QTEST_GUILESS_MAIN(DesktopEntryIndexTest)
#include "tst_desktop_entry_index.moc"
