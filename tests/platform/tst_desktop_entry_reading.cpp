// What one reading of the installed applications keeps of each entry: its
// name in the user's locale (the other translations are dropped), and what
// lets the next reading take an unchanged file as it was.
#include "platform/desktop/DesktopEntryIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

// Each test lays out .desktop files in a temporary directory, points the XDG variables at it and
// builds a DesktopEntryIndex over them, so no application installed on the machine can affect a
// result.
class DesktopEntryReadingTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void namesAreKeptForTheLocale_data();
    void namesAreKeptForTheLocale();
    void aRescanTakesUnchangedFilesFromTheLastReading();

private:
    void write(const QString& dataDir, const QString& relativePath, const QByteArray& keys);

    // Owns the tree that m_system and m_vendor point into; those two are plain paths and are stale
    // as soon as it is replaced.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_system, m_vendor;
};

void DesktopEntryReadingTest::init()
{
    // Qt Test calls init() before each data row as well as each test, and assigning the pointer
    // deletes the former directory, so no entry of one row is seen by the next.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_system = m_root->filePath(QStringLiteral("system"));
    m_vendor = m_root->filePath(QStringLiteral("vendor"));
    qputenv("XDG_DATA_HOME", m_root->filePath(QStringLiteral("home")).toLocal8Bit());
    // The list is in order of preference: an entry in m_system hides one with the same id in
    // m_vendor. The home directory named above is never created and adds no entries.
    qputenv("XDG_DATA_DIRS", (m_system + u':' + m_vendor).toLocal8Bit());
    // A LANGUAGE list inherited from the shell could pick another translation than LC_ALL, which
    // the rows rely on.
    qunsetenv("LANGUAGE");
}

void DesktopEntryReadingTest::cleanup()
{
    // Needed although the tests unset it themselves, because a failed check returns from the test
    // before it gets that far.
    qunsetenv("LC_ALL");
}

void DesktopEntryReadingTest::write(const QString& dataDir, const QString& relativePath,
                                    const QByteArray& keys)
{
    const QString path = dataDir + QLatin1String("/applications/") + relativePath;
    // relativePath may contain a directory, as in sub/same.desktop, and QFile does not create
    // missing ones.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    // A failure here marks the test as failed but returns only from this helper; the caller
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These two lines are put before the keys, so a text that is to replace the whole file later
    // has to repeat them.
    file.write("[Desktop Entry]\nType=Application\n" + keys);
}

void DesktopEntryReadingTest::namesAreKeptForTheLocale_data()
{
    QTest::addColumn<QString>("readIn"); // LC_ALL while the entries are read
    QTest::addColumn<QString>("askIn");
    QTest::addColumn<QString>("name");

    QTest::newRow("C") << "C"
                       << ""
                       << "plain";
    QTest::newRow("language and country") << "zh_CN.UTF-8"
                                          << "zh_CN.UTF-8"
                                          << "cn";
    // No Name[zh_TW] is written, so the search drops the country and finds Name[zh].
    QTest::newRow("language of another country") << "zh_TW.UTF-8"
                                                 << "zh_TW.UTF-8"
                                                 << "zh";
    // Name[sr@latin] has to win over Name[sr], which is also in the file: the modifier counts for
    // more than the bare language.
    QTest::newRow("modifier") << "sr_RS@latin"
                              << "sr_RS@latin"
                              << "sr latin";
    QTest::newRow("untranslated") << "fr_FR.UTF-8"
                                  << "fr_FR.UTF-8"
                                  << "plain";
    // The locale changed after the reading: the file still has the others.
    QTest::newRow("read in C, asked in Chinese") << "C"
                                                 << "zh_CN.UTF-8"
                                                 << "cn";
    // The untranslated name has to be kept beside the chosen translation, or nothing would be left
    // to answer with here.
    QTest::newRow("read in Chinese, asked in C") << "zh_CN.UTF-8"
                                                 << ""
                                                 << "plain";
}

void DesktopEntryReadingTest::namesAreKeptForTheLocale()
{
    QFETCH(QString, readIn);
    QFETCH(QString, askIn);
    QFETCH(QString, name);

    // The translated Comment comes after the names, so a reader that looked at the locale suffix
    // alone would replace cn with it.
    write(m_system, QStringLiteral("named.desktop"),
          "Name=plain\nName[zh_CN]=cn\nName[zh]=zh\nName[sr@latin]=sr latin\nName[sr]=sr\n"
          "Comment[zh_CN]=not a name\n");
    // An entry without a Name is still indexed and found; its name is nullopt, not an empty
    // string.
    write(m_system, QStringLiteral("nameless.desktop"), "Exec=nameless\n");
    qputenv("LC_ALL", readIn.toLatin1());
    const DesktopEntryIndex index;
    const DesktopEntryIndex::Entry* named = index.find(QStringLiteral("named"));
    const DesktopEntryIndex::Entry* nameless = index.find(QStringLiteral("nameless"));
    // Unset only after both lookups, so the reading is done under readIn. From here on the
    // argument of name() alone says which locale is wanted.
    qunsetenv("LC_ALL");
    QVERIFY(named && nameless);
    QCOMPARE(named->name(askIn), name);
    QCOMPARE(nameless->name(askIn), std::nullopt);
}

// Overwrites an entry with text of the same length, leaving its size, inode
// and time as they were: to the index it is the same file.
static void overwriteUnnoticed(const QString& path, const QByteArray& text)
{
    // Taken before the write, which changes the modification time.
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile file(path);
    // WriteOnly would truncate the file at once; ReadWrite keeps the old length, so that the size
    // check below compares old with new, and the inode stays the same.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.size(), qint64(text.size()));
    QCOMPARE(file.write(text), qint64(text.size()));
    // Closing flushes the buffered text. Were that to happen after utimensat(), the write would
    // set a new modification time again.
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void DesktopEntryReadingTest::aRescanTakesUnchangedFilesFromTheLastReading()
{
    const QString path = m_system + QLatin1String("/applications/sub/same.desktop");
    write(m_system, QStringLiteral("sub/same.desktop"), "Name=Old\nName[zh_CN]=OldZ\n");
    write(m_system, QStringLiteral("gone.desktop"), "Hidden=true\n");
    // The same id in the less preferred directory: it would come up if the Hidden entry in
    // m_system were lost.
    write(m_vendor, QStringLiteral("gone.desktop"), "Name=Vendor\n");
    qputenv("LC_ALL", "C");
    DesktopEntryIndex index;
    // The directory becomes part of the id, with a dash for the slash: sub/same.desktop is
    // sub-same.
    QCOMPARE(index.find(QStringLiteral("sub-same"))->name(QString()), QStringLiteral("Old"));

    // Old and new text are both 59 bytes, 33 of them the two header lines, as overwriteUnnoticed()
    // requires.
    overwriteUnnoticed(path, "[Desktop Entry]\nType=Application\nName=New\nName[zh_CN]=NewZ\n");
    index.refresh();
    // Looked up again after each refresh, since a pointer from before it may no longer be valid.
    const DesktopEntryIndex::Entry* same = index.find(QStringLiteral("sub-same"));
    QVERIFY(same);
    QCOMPARE(same->name(QString()), QStringLiteral("Old")); // not parsed again
    QCOMPARE(same->path(), path);
    QVERIFY(!index.find(QStringLiteral("gone"))); // still hidden by the unchanged file

    // Names chosen for another locale are not reused.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    // The file still looks unchanged, so the change of locale alone has to cause the new reading.
    index.refresh();
    qunsetenv("LC_ALL");
    same = index.find(QStringLiteral("sub-same"));
    QVERIFY(same);
    QCOMPARE(same->name(QStringLiteral("zh_CN.UTF-8")), QStringLiteral("NewZ"));
    QCOMPARE(same->name(QString()), QStringLiteral("New")); // read again: its new text shows
    QVERIFY(!index.find(QStringLiteral("gone")));
}

QTEST_GUILESS_MAIN(DesktopEntryReadingTest)
#include "tst_desktop_entry_reading.moc"
