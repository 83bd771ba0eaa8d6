// Reading .desktop files: values, escapes, localized keys, Exec lines and the
// locale that picks a translation.
#include "platform/desktop/DesktopEntry.h"

#include <QtTest>

// Runs the parser on texts built in memory, so no case needs a file on disk. Each _data function
// fills a table and Qt Test runs the slot of the same name once per row; QFETCH finds a column by
// its name, so the names and types in the two functions must agree. For messagesLocale() the input
// is the process environment instead of a text, and that slot sets up all four variables again for
// every row. The empty locale it expects for C and POSIX is the one localized() treats as a
// request for the untranslated key.
class DesktopEntryTest final : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void withoutEntryGroupThereIsNoEntry();
    void localized_data();
    void localized();
    void execArguments_data();
    void execArguments();
    void messagesLocale_data();
    void messagesLocale();
};

void DesktopEntryTest::values_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("comma is part of a name")
        << QByteArray("[Desktop Entry]\nName=Tom, Dick and Harry\n") << "Name"
        << "Tom, Dick and Harry";
    QTest::newRow("escapes") << QByteArray("[Desktop Entry]\nComment=a\\sb\\nc\\td\\re\\\\f\n")
                             << "Comment"
                             << "a b\nc\td\re\\f";
    // value() leaves \; as it is. Were it undone here, a;b;c; would read as three items and no
    // longer as "a;b" and "c".
    QTest::newRow("list escape stays for the list reader")
        << QByteArray("[Desktop Entry]\nKeywords=a\\;b;c;\n") << "Keywords"
        << "a\\;b;c;";
    QTest::newRow("spaces around =") << QByteArray("[Desktop Entry]\nName  =  Spaced  \n") << "Name"
                                     << "Spaced";
    QTest::newRow("= inside the value")
        << QByteArray("[Desktop Entry]\nExec=env A=1 prog\n") << "Exec"
        << "env A=1 prog";
    QTest::newRow("first of a repeated key")
        << QByteArray("[Desktop Entry]\nName=First\nName=Second\n") << "Name"
        << "First";
    // The carriage return belongs to the line end: it must spoil neither the group header nor the
    // value, which is "Yes" and not "Yes\r".
    QTest::newRow("comments, blank lines, CRLF")
        << QByteArray("# c\n\n[Desktop Entry]\r\n# Name=No\r\nName=Yes\r\n") << "Name"
        << "Yes";
    // Icon stands only in the action's group, so the lookup comes back empty and not with
    // "action".
    QTest::newRow("other groups do not count")
        << QByteArray("Name=Before\n[Desktop Entry]\nName=Main\n[Desktop Action new]\n"
                      "Name=Action\nIcon=action\n")
        << "Icon" << QString();
    // value() takes the key literally, suffix included; choosing among translations is left to
    // localized().
    QTest::newRow("utf-8") << QByteArray("[Desktop Entry]\nName[zh_CN]=\xe7\xbb\x88\xe7\xab\xaf\n")
                           << "Name[zh_CN]" << QString::fromUtf8("\xe7\xbb\x88\xe7\xab\xaf");
}

void DesktopEntryTest::values()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
    QVERIFY(entry);
    QCOMPARE(entry->value(key), value);
}

void DesktopEntryTest::withoutEntryGroupThereIsNoEntry()
{
    // Neither a key before the first group nor a group of another name makes an entry, so parse()
    // gives an empty optional.
    QVERIFY(!DesktopEntry::parse("Name=Loose\n[Desktop Action x]\nName=Y\n"));
    QVERIFY(!DesktopEntry::parse(QByteArray()));
}

void DesktopEntryTest::localized_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");

    QTest::newRow("exact country") << "zh_CN.UTF-8"
                                   << "cn";
    QTest::newRow("language only") << "zh_TW.UTF-8"
                                   << "zh";
    // The encoding sits between country and modifier and is dropped: sr_RS.UTF-8@latin looks for
    // Name[sr_RS@latin].
    QTest::newRow("country with modifier") << "sr_RS.UTF-8@latin"
                                           << "rs-latin";
    // Nothing is keyed sr_ME@latin or sr_ME, so the country is given up and the modifier kept:
    // sr@latin.
    QTest::newRow("language with modifier") << "sr_ME@latin"
                                            << "sr-latin";
    QTest::newRow("modifier unknown, country known") << "sr_RS@ijekavian"
                                                     << "rs";
    QTest::newRow("no translation") << "de_DE.UTF-8"
                                    << "plain";
    QTest::newRow("no locale") << ""
                               << "plain";
}

void DesktopEntryTest::localized()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(
        "[Desktop Entry]\nName=plain\nName[zh_CN]=cn\nName[zh]=zh\n"
        "Name[sr_RS@latin]=rs-latin\nName[sr_RS]=rs\nName[sr@latin]=sr-latin\n");
    QVERIFY(entry);
    QCOMPARE(entry->localized(QStringLiteral("Name"), locale), name);
    // A key missing in every form is nullopt, which a caller can tell from a value that is present
    // but empty.
    QCOMPARE(entry->localized(QStringLiteral("GenericName"), locale), std::nullopt);
}

void DesktopEntryTest::execArguments_data()
{
    QTest::addColumn<QByteArray>("exec");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("plain") << QByteArray("xterm") << QStringList{"xterm"};
    // A field code standing alone leaves no empty argument behind: four words go in, two come out.
    QTest::newRow("field codes go")
        << QByteArray("gedit %U --new %f") << QStringList{"gedit", "--new"};
    QTest::newRow("quoted path with space")
        << QByteArray("\"/opt/My App/run\" --flag %u") << QStringList{"/opt/My App/run", "--flag"};
    QTest::newRow("escaped quote in quotes")
        << QByteArray("prog \"a \\\\\"b\\\\\" c\"") << QStringList{"prog", "a \"b\" c"};
    // The file has four backslashes; reading the value leaves two, and unquoting leaves one: x\y.
    QTest::newRow("backslash in quotes takes four")
        << QByteArray("prog \"x\\\\\\\\y\"") << QStringList{"prog", "x\\y"};
    QTest::newRow("percent literal") << QByteArray("prog 100%%") << QStringList{"prog", "100%"};
    // Unlike a dropped field code, a quoted empty string is an argument of its own and keeps its
    // place.
    QTest::newRow("empty quoted argument")
        << QByteArray("prog \"\" b") << QStringList{"prog", "", "b"};
    QTest::newRow("runs of spaces")
        << QByteArray("env  A=1   prog") << QStringList{"env", "A=1", "prog"};
}

void DesktopEntryTest::execArguments()
{
    QFETCH(QByteArray, exec);
    QFETCH(QStringList, arguments);
    // Going through parse() applies the value escapes before the Exec rules. The text ends without
    // a newline, so a complete last line must count without one.
    const std::optional<DesktopEntry> entry = DesktopEntry::parse("[Desktop Entry]\nExec=" + exec);
    QVERIFY(entry);
    QCOMPARE(entry->execArguments(), arguments);
}

void DesktopEntryTest::messagesLocale_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("locale");

    QTest::newRow("LC_ALL first") << QByteArray("zh_CN.UTF-8") << QByteArray("de_DE")
                                  << QByteArray("fr_FR") << QByteArray() << "zh_CN.UTF-8";
    QTest::newRow("then LC_MESSAGES")
        << QByteArray() << QByteArray("de_DE") << QByteArray("fr_FR") << QByteArray() << "de_DE";
    QTest::newRow("then LANG") << QByteArray() << QByteArray() << QByteArray("fr_FR.UTF-8")
                               << QByteArray() << "fr_FR.UTF-8";
    // LANGUAGE is a list separated by colons, and its first item is the answer: zh_CN:en gives
    // zh_CN.
    QTest::newRow("LANGUAGE over the locale")
        << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8") << QByteArray("zh_CN:en")
        << "zh_CN";
    QTest::newRow("C ignores LANGUAGE")
        << QByteArray("C") << QByteArray() << QByteArray() << QByteArray("zh_CN") << "";
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray() << QByteArray()
                             << QByteArray() << "";
    QTest::newRow("POSIX") << QByteArray() << QByteArray() << QByteArray("POSIX") << QByteArray()
                           << "";
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                 << "";
}

void DesktopEntryTest::messagesLocale()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, language);
    QFETCH(QString, locale);
    const std::pair<const char*, QByteArray> vars[] = {
        {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}, {"LANGUAGE", language}};
    // Every variable is set or removed in each row, so neither the caller's environment nor the
    // row before can decide the result.
    for (const auto& [name, value] : vars) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QCOMPARE(DesktopEntry::messagesLocale(), locale);
}

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "tst_desktop_entry.moc"
