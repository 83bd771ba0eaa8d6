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

namespace {

// One case: the entry's keys (null: no entry at all), Chronvel.conf, the id
// asked about, and the category with its English and Chinese names.
void row(const char* name, const QByteArray& entry, const QByteArray& conf, const char* id,
         const char* key, const char* english, const char* chinese)
{
    // The entry and the configuration stay byte arrays, so a null entry remains distinct from an
    // empty one; the test relies on that to decide whether to write a file. The other texts hold
    // Chinese and are decoded as UTF-8.
    QTest::newRow(name) << entry << conf << QString::fromUtf8(id) << QString::fromUtf8(key)
                        << QString::fromUtf8(english) << QString::fromUtf8(chinese);
}

// An entry with this Categories= and nothing in Chronvel.conf.
void fromEntry(const char* name, const char* categories, const char* key, const char* chinese)
{
    // The key serves as the English name too, since a built-in category that nobody renamed shows
    // its key in English. Rows where the two differ call row() directly.
    row(name, QByteArray("Categories=") + categories, {}, "app", key, key, chinese);
}

} // namespace

// The rows of categoryOf share one directory and mostly the same id, "app", so each row has to
// clear what the one before it left there.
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
        // The file is looked for on each call, not when the lambda is made, so entries written or
        // removed later are taken into account. It captures this, so a Categories holding it must
        // not outlive the test object.
        return [this](const QString& id) -> std::optional<QString> {
            const QString path = m_dir.filePath(id + QLatin1String(".desktop"));
            return QFile::exists(path) ? std::optional<QString>(path) : std::nullopt;
        };
    }
    void writeEntry(const QString& id, const QByteArray& keys)
    {
        // An existing entry is truncated and rewritten in place. The file is closed when it goes
        // out of scope, so its contents are on disk before the caller asks about them.
        QFile file(m_dir.filePath(id + QLatin1String(".desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The action group at the end is a decoy: a reader that did not stop at the end of
        // [Desktop Entry] would take its Categories=Game; and answer Games.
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

    // A null array; as the configuration it stands for a Chronvel.conf that says nothing.
    const QByteArray none;
    // From the entry alone; the table's order decides, not the entry's.
    fromEntry("main category", "Development;", "Development", "开发");
    // Network alone gives Internet, as a later row shows, so the more specific InstantMessaging
    // has to be tried before it.
    fromEntry("chat beats its main category", "Network;InstantMessaging;Qt;", "Communication",
              "沟通");
    fromEntry("mail under Office", "GNOME;GTK;Office;Email;Calendar;", "Communication", "沟通");
    fromEntry("browser", "Network;WebBrowser;", "Internet", "上网");
    fromEntry("network alone", "Network;FileTransfer;", "Internet", "上网");
    // Game comes last in the entry and still wins over Network, which would give Internet.
    fromEntry("game store, Game last", "Network;FileTransfer;Game;", "Games", "游戏");
    fromEntry("document viewer", "Office;Viewer;Graphics;2DGraphics;", "Office", "办公");
    // Utility comes first here and would give Utilities; IDE has to win from the last place.
    fromEntry("editor that is an IDE", "Utility;TextEditor;IDE;", "Development", "开发");
    fromEntry("player", "AudioVideo;Player;Recorder;", "Media", "影音");
    fromEntry("audio alone", "Audio;", "Media", "影音");
    fromEntry("science", "Science;Math;", "Education", "学习");
    fromEntry("terminal", "System;TerminalEmulator;", "System", "系统");
    fromEntry("settings", "GNOME;GTK;Settings;", "System", "系统");
    fromEntry("calculator", "GNOME;GTK;Utility;Calculator;", "Utilities", "工具");
    fromEntry("no last semicolon", "Graphics", "Graphics", "图像");
    fromEntry("unknown names only", "X-Vendor;Building;", "Other", "其他");
    fromEntry("names are case-sensitive", "development;", "Other", "其他");
    // "\;" is a semicolon inside one name, not a separator.
    fromEntry("escaped semicolon", "X-A\\;Development;", "Other", "其他");
    row("no key", "Comment=nothing", none, "app", "Other", "Other", "其他");
    row("no entry (a window class)", {}, none, "XTerm", "Other", "Other", "其他");
    // With an empty id and no entry there is nothing to look up, and the answer is still a
    // category, not an empty key.
    row("nothing known", {}, none, "", "Other", "Other", "其他");

    // The user's filing and names.
    const QByteArray dev("Categories=Development;IDE;");
    row("override", dev, "[categories]\napp = Games\n", "app", "Games", "Games", "游戏");
    // Case is ignored in the group name, the id and the category alike, and what follows the
    // semicolon is a comment. The answer is the key as the table spells it, "Games", not the
    // user's "games".
    row("override ignores case", dev, "[Categories]\nAPP = games ; evenings only\n", "app", "Games",
        "Games", "游戏");
    row("override of an application with no entry", {}, "[categories]\nXTerm=Development\n",
        "XTerm", "Development", "Development", "开发");
    row("later line wins", dev, "[categories]\napp=Games\napp=Office\n", "app", "Office", "Office",
        "办公");
    // The same line under [limits] or [tracking] has another meaning there, so the entry's own
    // Development stands.
    row("other groups do not count", dev, "[limits]\napp=Games\n[tracking]\napp=Games\n", "app",
        "Development", "Development", "开发");
    // Renaming changes only what is shown: the key stays Development, and the Chinese name stays
    // built in because the line has no language tag.
    row("renamed", dev, "[categories]\ncategory.Development = Coding\n", "app", "Development",
        "Coding", "开发");
    // The override names the category by its new Chinese name, and the answer is still the key
    // Games. The English name is untouched.
    row("renamed in Chinese, used by its new name", {},
        "[categories]\ncategory.Games[zh_CN]=玩\nXTerm=玩\n", "XTerm", "Games", "Games", "玩");
    // A category that is not in the table is created by being used. With no name given for it, its
    // key is shown in both languages.
    row("added by an override", dev, "[categories]\napp=Writing\n", "app", "Writing", "Writing",
        "Writing");
    // The tag [zh] works as well as [zh_CN] above, and "writing" finds the added "Writing" instead
    // of making a second category.
    row("added and named", dev,
        "[categories]\ncategory.Writing = Writing\ncategory.Writing[zh] = 写作\napp = writing\n",
        "app", "Writing", "Writing", "写作");
    row("an override without a category is skipped", dev, "[categories]\napp =\n", "app",
        "Development", "Development", "开发");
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
    // Removes the entry an earlier row may have written under this id; otherwise a row without an
    // entry would be answered from the old file.
    QFile::remove(m_dir.filePath(id + QLatin1String(".desktop")));
    // Null means no file at all, which differs from an entry that lacks a Categories= key, as in
    // the "no key" row.
    if (!entry.isNull())
        writeEntry(id, entry);
    // Only the row with the empty override contains this text. The expected warning has to be
    // announced before the settings are read, and the row fails if it never comes.
    if (conf.contains("app =\n"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("app has no category"));

    const Categories categories(entryPaths(), CategorySettings(ConfFile::parse(conf)));
    QCOMPARE(categories.categoryOf(id), key);
    QCOMPARE(categories.name(key, false), english);
    QCOMPARE(categories.name(key, true), chinese);
    QVERIFY(categories.keys().contains(key));
    // Names must lead back to the key in both languages, including names the user gave: for the
    // "renamed" row both "Coding" and "开发" find Development.
    QCOMPARE(categories.find(english), key);
    QCOMPARE(categories.find(chinese), key);
}

void CategoriesTest::aChangedEntryIsReadAgain()
{
    writeEntry(QStringLiteral("changing"), "Categories=Game;");
    // One object answers before and after the rewrite, so an answer it remembered from the first
    // file would show up as a stale "Games".
    const Categories categories(entryPaths());
    QCOMPARE(categories.categoryOf(QStringLiteral("changing")), QStringLiteral("Games"));
    // A package update rewrites the file; the next question sees it.
    writeEntry(QStringLiteral("changing"), "Categories=Office;Spreadsheet;");
    QCOMPARE(categories.categoryOf(QStringLiteral("changing")), QStringLiteral("Office"));
    // With no settings given, the automatic category and the final one must agree, and nothing
    // counts as overridden.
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
    // Each ignoreMessage above uses up one matching warning. Any further one, including a repeat
    // of either, fails the test; this is what checks "once".
    QTest::failOnWarning(QRegularExpression("."));
    const Categories categories(entryPaths(), CategorySettings(ConfFile::parse(conf)));
    QCOMPARE(categories.name(QStringLiteral("Development"), false), QStringLiteral("Development"));
    QCOMPARE(categories.categoryOf(QStringLiteral("named")), QStringLiteral("Games"));
    // The id was written in lower case in the file; asking in capitals must find the same
    // override.
    QVERIFY(categories.isOverridden(QStringLiteral("NAMED")));
    // The entry's own category stays available beneath the override: Development here, while
    // categoryOf answers Games.
    QCOMPARE(categories.automaticCategoryOf(QStringLiteral("named")),
             QStringLiteral("Development"));
    // Neither bad line may leave a category behind, so the count stays that of the built-in table.
    QCOMPARE(categories.keys().size(), qsizetype(CategoryTable::builtins().size()));
}

void CategoriesTest::everyCategoryTheTableGivesIsBuiltIn()
{
    // Every freedesktop main category lands somewhere the views can name.
    for (const char* main :
         {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics", "Network",
          "Office", "Science", "Settings", "System", "Utility"}) {
        // Each name is passed alone, so no other name in the list can supply the category. The
        // name doubles as the failure message.
        const QLatin1StringView key = CategoryTable::categoryFor({QString::fromLatin1(main)});
        QVERIFY2(key != CategoryTable::other, main);
        QVERIFY2(CategoryTable::find(QString(key)), main);
    }
    // The catch-all has to stay last in the table; a category added to the built-ins belongs
    // before it.
    QCOMPARE(CategoryTable::builtins().back().key, CategoryTable::other);
}

QTEST_GUILESS_MAIN(CategoriesTest)
#include "tst_categories.moc"
