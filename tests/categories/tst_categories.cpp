// Which category an application is in: the table over the entries'
// Categories= key, the user's overrides and names, and the reading of the
// entry file again once it changed.
#include "categories/Categories.h"
#include "categories/CategoryTable.h"
#include "categories/ConfFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class CategoriesTest final : public QObject {
    Q_OBJECT

private slots:
    void categoryOf_data();
    void categoryOf();
    void aChangedEntryIsReadAgain();
    void aBadLineWarnsOnceAndIsSkipped();
    void everyCategoryTheTableGivesIsBuiltIn();

private:
    // The entries live in a temporary directory; an id without a file has no entry.
    Categories::EntryPath entryPaths()
    {
        return [this](const QString& id) -> std::optional<QString> {
            const QString path = m_dir.filePath(id + QLatin1String(".desktop"));
            return QFile::exists(path) ? std::optional<QString>(path) : std::nullopt;
        };
    }
    void writeEntry(const QString& id, const QByteArray& keys)
    {
        QFile file(m_dir.filePath(id + QLatin1String(".desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=true\n" +
                   keys + "\n[Desktop Action new]\nCategories=Game;\n");
    }

    QTemporaryDir m_dir;
};

void CategoriesTest::categoryOf_data()
{
    QTest::addColumn<QByteArray>("entry"); // the entry's keys; null for no entry at all
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    const QByteArray none;
    QTest::newRow("main category") << QByteArray("Categories=Development;") << none << "app"
                                   << "Development"
                                   << "Development"
                                   << "开发";
    QTest::newRow("chat beats its main category")
        << QByteArray("Categories=Network;InstantMessaging;Qt;") << none << "app"
        << "Communication"
        << "Communication"
        << "沟通";
    QTest::newRow("mail under Office")
        << QByteArray("Categories=GNOME;GTK;Office;Email;Calendar;") << none << "app"
        << "Communication"
        << "Communication"
        << "沟通";
    QTest::newRow("browser") << QByteArray("Categories=Network;WebBrowser;") << none << "app"
                             << "Internet"
                             << "Internet"
                             << "上网";
    QTest::newRow("network alone")
        << QByteArray("Categories=Network;FileTransfer;") << none << "app"
        << "Internet"
        << "Internet"
        << "上网";
    QTest::newRow("game store, Game last")
        << QByteArray("Categories=Network;FileTransfer;Game;") << none << "app"
        << "Games"
        << "Games"
        << "游戏";
    QTest::newRow("document viewer")
        << QByteArray("Categories=Office;Viewer;Graphics;2DGraphics;") << none << "app"
        << "Office"
        << "Office"
        << "办公";
    QTest::newRow("editor that is an IDE")
        << QByteArray("Categories=Utility;TextEditor;IDE;") << none << "app"
        << "Development"
        << "Development"
        << "开发";
    QTest::newRow("player") << QByteArray("Categories=AudioVideo;Player;Recorder;") << none << "app"
                            << "Media"
                            << "Media"
                            << "影音";
    QTest::newRow("audio alone") << QByteArray("Categories=Audio;") << none << "app"
                                 << "Media"
                                 << "Media"
                                 << "影音";
    QTest::newRow("science") << QByteArray("Categories=Science;Math;") << none << "app"
                             << "Education"
                             << "Education"
                             << "学习";
    QTest::newRow("terminal") << QByteArray("Categories=System;TerminalEmulator;") << none << "app"
                              << "System"
                              << "System"
                              << "系统";
    QTest::newRow("settings") << QByteArray("Categories=GNOME;GTK;Settings;") << none << "app"
                              << "System"
                              << "System"
                              << "系统";
    QTest::newRow("calculator") << QByteArray("Categories=GNOME;GTK;Utility;Calculator;") << none
                                << "app"
                                << "Utilities"
                                << "Utilities"
                                << "工具";
    QTest::newRow("no last semicolon") << QByteArray("Categories=Graphics") << none << "app"
                                       << "Graphics"
                                       << "Graphics"
                                       << "图像";
    QTest::newRow("no key") << QByteArray("Comment=nothing") << none << "app"
                            << "Other"
                            << "Other"
                            << "其他";
    QTest::newRow("unknown names only")
        << QByteArray("Categories=X-Vendor;Building;") << none << "app"
        << "Other"
        << "Other"
        << "其他";
    QTest::newRow("names are case-sensitive")
        << QByteArray("Categories=development;") << none << "app"
        << "Other"
        << "Other"
        << "其他";
    // "\;" is a semicolon inside one name, not a separator.
    QTest::newRow("escaped semicolon")
        << QByteArray("Categories=X-A\\;Development;") << none << "app"
        << "Other"
        << "Other"
        << "其他";
    QTest::newRow("no entry (a window class)") << QByteArray() << none << "XTerm"
                                               << "Other"
                                               << "Other"
                                               << "其他";
    QTest::newRow("nothing known") << QByteArray() << none << ""
                                   << "Other"
                                   << "Other"
                                   << "其他";

    const QByteArray dev("Categories=Development;IDE;");
    QTest::newRow("override") << dev << QByteArray("[categories]\napp = Games\n") << "app"
                              << "Games"
                              << "Games"
                              << "游戏";
    QTest::newRow("override ignores case")
        << dev << QByteArray("[Categories]\nAPP = games ; evenings only\n") << "app"
        << "Games"
        << "Games"
        << "游戏";
    QTest::newRow("override of an application with no entry")
        << QByteArray() << QByteArray("[categories]\nXTerm=Development\n") << "XTerm"
        << "Development"
        << "Development"
        << "开发";
    QTest::newRow("later line wins")
        << dev << QByteArray("[categories]\napp=Games\napp=Office\n") << "app"
        << "Office"
        << "Office"
        << "办公";
    QTest::newRow("other groups do not count")
        << dev << QByteArray("[limits]\napp=Games\n[tracking]\napp=Games\n") << "app"
        << "Development"
        << "Development"
        << "开发";
    QTest::newRow("renamed") << dev << QByteArray("[categories]\ncategory.Development = Coding\n")
                             << "app"
                             << "Development"
                             << "Coding"
                             << "开发";
    QTest::newRow("renamed in Chinese, used by its new name")
        << QByteArray() << QByteArray("[categories]\ncategory.Games[zh_CN]=玩\nXTerm=玩\n")
        << "XTerm"
        << "Games"
        << "Games"
        << "玩";
    QTest::newRow("added by an override")
        << dev << QByteArray("[categories]\napp=Writing\n") << "app"
        << "Writing"
        << "Writing"
        << "Writing";
    QTest::newRow("added and named")
        << dev
        << QByteArray("[categories]\ncategory.Writing = Writing\ncategory.Writing[zh] = 写作\n"
                      "app = writing\n")
        << "app"
        << "Writing"
        << "Writing"
        << "写作";
    QTest::newRow("an override without a category is skipped")
        << dev << QByteArray("[categories]\napp =\n") << "app"
        << "Development"
        << "Development"
        << "开发";
}

void CategoriesTest::categoryOf()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, conf);
    QFETCH(QString, id);
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QVERIFY(m_dir.isValid());
    QFile::remove(m_dir.filePath(id + QLatin1String(".desktop")));
    if (!entry.isNull())
        writeEntry(id, entry);
    if (conf.contains("app =\n"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("app has no category"));

    const Categories categories(entryPaths(), CategorySettings(ConfFile::parse(conf)));
    QCOMPARE(categories.categoryOf(id), key);
    QCOMPARE(categories.name(key, false), english);
    QCOMPARE(categories.name(key, true), chinese);
    QVERIFY(categories.keys().contains(key));
    QCOMPARE(categories.find(english), key);
    QCOMPARE(categories.find(chinese), key);
}

void CategoriesTest::aChangedEntryIsReadAgain()
{
    writeEntry(QStringLiteral("changing"), "Categories=Game;");
    const Categories categories(entryPaths());
    QCOMPARE(categories.categoryOf(QStringLiteral("changing")), QStringLiteral("Games"));
    // A package update rewrites the file; the next question sees it.
    writeEntry(QStringLiteral("changing"), "Categories=Office;Spreadsheet;");
    QCOMPARE(categories.categoryOf(QStringLiteral("changing")), QStringLiteral("Office"));
    QCOMPARE(categories.automaticCategoryOf(QStringLiteral("changing")), QStringLiteral("Office"));
    QVERIFY(!categories.isOverridden(QStringLiteral("changing")));
}

void CategoriesTest::aBadLineWarnsOnceAndIsSkipped()
{
    writeEntry(QStringLiteral("named"), "Categories=Development;");
    const QByteArray conf("[categories]\ncategory.Development[fr] = Programmation\n"
                          "category.[zh] = 空\nnamed = Games\n");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("line 2: .*category.Development\\[fr\\]"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("line 3: .*category.\\[zh\\]"));
    QTest::failOnWarning(QRegularExpression("."));
    const Categories categories(entryPaths(), CategorySettings(ConfFile::parse(conf)));
    QCOMPARE(categories.name(QStringLiteral("Development"), false), QStringLiteral("Development"));
    QCOMPARE(categories.categoryOf(QStringLiteral("named")), QStringLiteral("Games"));
    QVERIFY(categories.isOverridden(QStringLiteral("NAMED")));
    QCOMPARE(categories.automaticCategoryOf(QStringLiteral("named")),
             QStringLiteral("Development"));
    QCOMPARE(categories.keys().size(), qsizetype(CategoryTable::builtins().size()));
}

void CategoriesTest::everyCategoryTheTableGivesIsBuiltIn()
{
    // Every freedesktop main category lands somewhere the views can name.
    for (const char* main :
         {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics", "Network",
          "Office", "Science", "Settings", "System", "Utility"}) {
        const QLatin1StringView key = CategoryTable::categoryFor({QString::fromLatin1(main)});
        QVERIFY2(key != CategoryTable::other, main);
        QVERIFY2(CategoryTable::find(QString(key)), main);
    }
    QCOMPARE(CategoryTable::builtins().back().key, CategoryTable::other);
}

QTEST_GUILESS_MAIN(CategoriesTest)
#include "tst_categories.moc"
