// The names the views show: an application's entry names it in the language
// asked for, whatever language its sessions were stored in; without an entry
// the stored name stays. Entries are read by a real index from a private
// XDG_DATA_DIRS, once in English and once in Chinese, since an answer in the
// reading's own locale and one in another come from different places.
#include "platform/desktop/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class AppNamesTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shownInTheLanguageAsked_data();
    void shownInTheLanguageAsked();
    void anEntryRemovedGivesTheStoredNameBack();
    void aListIsAnsweredWithoutTheDisk();

private:
    void write(const QString& id, const QByteArray& keys);
    QString path(const QString& id) const;

    std::unique_ptr<QTemporaryDir> m_root;
};

void AppNamesTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("data/applications"))));
    qputenv("XDG_DATA_HOME", m_root->filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", m_root->filePath(QStringLiteral("data")).toLocal8Bit());
    qunsetenv("LANGUAGE");
    qunsetenv("LC_MESSAGES");
    write(QStringLiteral("org.example.Files"), "Name=Files\nName[zh_CN]=文件\n");
    write(QStringLiteral("editor"),
          "Name=Text Editor\nName[zh_CN]=文本编辑器\nName[zh_TW]=文字編輯器\n");
    write(QStringLiteral("plain"), "Name=Plain\n");
    write(QStringLiteral("hidden"), "Name=Hidden\nName[zh_CN]=隐藏\nHidden=true\n");
}

void AppNamesTest::cleanup()
{
    qunsetenv("LC_ALL");
}

QString AppNamesTest::path(const QString& id) const
{
    return m_root->filePath(QStringLiteral("data/applications/") + id + QLatin1String(".desktop"));
}

void AppNamesTest::write(const QString& id, const QByteArray& keys)
{
    QFile file(path(id));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\n" + keys);
}

void AppNamesTest::shownInTheLanguageAsked_data()
{
    QTest::addColumn<QString>("readIn"); // LC_ALL while the entries are read
    QTest::addColumn<QString>("bundleID");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("locale"); // the language the view asks for
    QTest::addColumn<QString>("shown");

    for (const char* readIn : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        const auto row = [readIn](const char* name) -> QTestData& {
            return QTest::addRow("%s, read in %s", name, readIn) << QString::fromLatin1(readIn);
        };
        row("stored in English, shown in Chinese") << "org.example.Files"
                                                   << "Files"
                                                   << "zh_CN.UTF-8"
                                                   << "文件";
        row("stored in Chinese, shown in English") << "org.example.Files"
                                                   << "文件"
                                                   << "en_US.UTF-8"
                                                   << "Files";
        row("C locale: the untranslated Name") << "org.example.Files"
                                               << "文件" << QString() << "Files";
        row("Traditional Chinese by its region") << "editor"
                                                 << "文本编辑器"
                                                 << "zh_TW.UTF-8"
                                                 << "文字編輯器";
        row("no translation: the entry's Name") << "plain"
                                                << "Plain 1.0"
                                                << "zh_CN.UTF-8"
                                                << "Plain";
        row("no entry: as stored") << "XClock"
                                   << "XClock"
                                   << "zh_CN.UTF-8"
                                   << "XClock";
        row("a hidden entry is none: as stored") << "hidden"
                                                 << "Hidden"
                                                 << "zh_CN.UTF-8"
                                                 << "Hidden";
        row("no identity: as stored") << QString() << "Unknown"
                                      << "zh_CN.UTF-8"
                                      << "Unknown";
    }
}

void AppNamesTest::shownInTheLanguageAsked()
{
    QFETCH(QString, readIn);
    QFETCH(QString, bundleID);
    QFETCH(QString, stored);
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    qputenv("LC_ALL", readIn.toLocal8Bit());
    DesktopEntryIndex index;
    index.refresh();
    QCOMPARE(index.names().shown(bundleID, stored, locale), shown);
    // Asked again, from what was kept.
    QCOMPARE(index.names().shown(bundleID, stored, locale), shown);
}

void AppNamesTest::anEntryRemovedGivesTheStoredNameBack()
{
    qputenv("LC_ALL", "en_US.UTF-8");
    DesktopEntryIndex index;
    index.refresh();
    const AppNames& names = index.names();
    QCOMPARE(names.shown(QStringLiteral("org.example.Files"), QStringLiteral("Files"),
                         QStringLiteral("zh_CN")),
             QStringLiteral("文件"));
    QVERIFY(QFile::remove(path(QStringLiteral("org.example.Files"))));
    index.refresh();
    QCOMPARE(names.shown(QStringLiteral("org.example.Files"), QStringLiteral("Files"),
                         QStringLiteral("zh_CN")),
             QStringLiteral("Files"));
    // A translation added later shows once the entries are read again.
    QCOMPARE(names.shown(QStringLiteral("plain"), QStringLiteral("Plain"), QStringLiteral("zh_CN")),
             QStringLiteral("Plain"));
    write(QStringLiteral("plain"), "Name=Plain\nName[zh_CN]=平淡\n");
    index.refresh();
    QCOMPARE(names.shown(QStringLiteral("plain"), QStringLiteral("Plain"), QStringLiteral("zh_CN")),
             QStringLiteral("平淡"));
}

void AppNamesTest::aListIsAnsweredWithoutTheDisk()
{
    // Read in English, asked in Chinese: the first question of each
    // application reads its file; once answered, a list shown again (every
    // rebuild of the menu, every reload of the panel) does not: the files
    // are gone and the index has not read the directory again.
    qputenv("LC_ALL", "en_US.UTF-8");
    DesktopEntryIndex index;
    index.refresh();
    const AppNames& names = index.names();
    const QStringList ids{QStringLiteral("org.example.Files"), QStringLiteral("editor")};
    const QStringList chinese{QStringLiteral("文件"), QStringLiteral("文本编辑器")};
    for (qsizetype i = 0; i < ids.size(); ++i)
        QCOMPARE(names.shown(ids[i], QString(), QStringLiteral("zh_CN")), chinese[i]);
    for (const QString& id : ids)
        QVERIFY(QFile::remove(path(id)));
    for (qsizetype i = 0; i < ids.size(); ++i)
        QCOMPARE(names.shown(ids[i], QString(), QStringLiteral("zh_CN")), chinese[i]);
}

QTEST_GUILESS_MAIN(AppNamesTest)
#include "tst_app_names.moc"
