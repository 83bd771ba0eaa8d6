/*
 * Checks helpers for text and colour: durations in a compact and a clock form, colours read from
 * hex text, the shared colours, and whether the locale asks for Chinese. Most are tables of input
 * and expected result. The locale tests change the environment of the whole process, so each first
 * creates a LocaleEnv, which clears the locale variables and puts the old values back when it goes
 * out of scope.
 */
#include "support/Colors.h"
#include "support/Notifications.h"
#include "support/text/L10n.h"
#include "support/text/TimeFormatter.h"

#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnv {
public:
    LocaleEnv()
    {
        for (const char* name : names)
            m_saved.append(qgetenv(name));
        for (const char* name : names)
            qunsetenv(name);
    }
    ~LocaleEnv()
    {
        for (int i = 0; i < 4; ++i) {
            // A null value means the variable was not set at all. It is removed again, as putting
            // back an empty string would leave it set.
            if (m_saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], m_saved[i]);
        }
    }
    static constexpr const char* names[4] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

private:
    // Values in the order of names, so both share one index.
    QList<QByteArray> m_saved;
};

} // namespace

class SupportTest : public QObject {
    Q_OBJECT
private slots:
    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("clock");
        QTest::newRow("negative") << -5.0 << "0s"
                                  << "00:00";
        QTest::newRow("zero") << 0.0 << "0s"
                              << "00:00";
        // Parts of a second are cut off, not rounded; rounding would give 60 and turn this into a
        // minute.
        QTest::newRow("just under a minute") << 59.9 << "59s"
                                             << "00:59";
        QTest::newRow("a minute") << 60.0 << "1m"
                                  << "01:00";
        // From a minute on the compact form leaves the seconds out, while the clock form still
        // shows them.
        QTest::newRow("fraction dropped") << 65.7 << "1m"
                                          << "01:05";
        QTest::newRow("just under an hour") << 3599.0 << "59m"
                                            << "59:59";
        // The compact form keeps 0m from an hour on, and the clock form gains an hours field
        // without a leading zero.
        QTest::newRow("an hour") << 3600.0 << "1h 0m"
                                 << "1:00:00";
        // 7384 is 2 x 3600 + 3 x 60 + 4.
        QTest::newRow("hours minutes seconds") << 7384.0 << "2h 3m"
                                               << "2:03:04";
        // 90061 is 25 x 3600 + 60 + 1. Hours run on past 24, as there is no field for days.
        QTest::newRow("past a day") << 90061.0 << "25h 1m"
                                    << "25:01:01";
        // Every ordering comparison with this value is false, so a test for less than zero alone
        // would let it through to the conversion to an integer.
        QTest::newRow("not a number") << std::nan("") << "0s"
                                      << "00:00";
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, compact);
        QFETCH(QString, clock);
        QCOMPARE(TimeFormatter::compact(seconds), compact);
        QCOMPARE(TimeFormatter::clock(seconds), clock);
    }

    void hugeDurationsDoNotOverflow()
    {
        // Not reachable from the clock, but must not produce negative text.
        for (double v : {std::numeric_limits<double>::infinity(), 1e30, 9.3e18}) {
            // The largest signed 64-bit number is about 9.22e18, so even the smallest value here,
            // 9.3e18, does not fit. A minus sign would be the trace of such an overflow.
            QVERIFY(!TimeFormatter::compact(v).contains(u'-'));
            QVERIFY(!TimeFormatter::clock(v).contains(u'-'));
        }
    }

    void hexColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("six digits") << "#FFCC00" << QColor(255, 204, 0, 255);
        // The hash sign is optional, and each digit counts twice: F, C, 0 become FF, CC, 00.
        QTest::newRow("three digits") << "FC0" << QColor(255, 204, 0, 255);
        // With eight digits the first pair is alpha: 80 is 128.
        QTest::newRow("alpha first") << "#80FF0000" << QColor(255, 0, 0, 128);
        QTest::newRow("padded") << "  #00FF00\n" << QColor(0, 255, 0, 255);
        QTest::newRow("empty") << "" << QColor(255, 215, 0, 255);
        // No form has five digits, so the result is the fallback colour 255, 215, 0, the same as
        // for empty text.
        QTest::newRow("five digits") << "#12345" << QColor(255, 215, 0, 255);
        // The length alone chooses the form. Six characters without a hex digit read as the number
        // 0, which gives black and not the fallback.
        QTest::newRow("not hex") << "#GGGGGG" << QColor(0, 0, 0, 255);
        QTest::newRow("lower case") << "#ff9f00" << QColor(255, 159, 0, 255);
        // Only the ends are trimmed. The inner space makes seven characters, a length that has no
        // form.
        QTest::newRow("inner junk stays") << "#FF CC00" << QColor(255, 215, 0, 255);
        // Three characters choose the short form, but the number read is just FC. Its three digits
        // are then 0, F, C, giving 0, 255, 204.
        QTest::newRow("digits stop at a letter") << "FCé" << QColor(0, 255, 204, 255);
        // A combining accent belongs to the character before it: three characters.
        QTest::newRow("characters not code units")
            << QString::fromUtf8("FC0\u0301") << QColor(255, 204, 0, 255);
        // Six characters choose the long form. The prefix is skipped and FFFF is read as 00FFFF.
        QTest::newRow("0x prefix") << "0xFFFF" << QColor(0, 255, 255, 255);
    }
    void hexColours()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor c = Colors::fromHex(text);
        // Compares channels as numbers, since equality of QColor also depends on the colour model
        // each one was made in.
        QCOMPARE(QList<int>({c.red(), c.green(), c.blue(), c.alpha()}),
                 QList<int>({expected.red(), expected.green(), expected.blue(), expected.alpha()}));
    }

    void sharedColours()
    {
        QCOMPARE(Colors::pulse(), QColor(255, 204, 0));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        const QColor background = Colors::adaptiveBackground(dark);
        // The dark background is not the palette's own window colour: 30 of 255 would give 118
        // here, not 78. The light one below comes back unchanged.
        QCOMPARE(qRound(background.redF() * 1000), 78);
        QCOMPARE(qRound(background.greenF() * 1000), 78);
        QCOMPARE(qRound(background.blueF() * 1000), 86);
        QPalette light;
        light.setColor(QPalette::Window, QColor(236, 236, 236));
        QCOMPARE(Colors::adaptiveBackground(light), QColor(236, 236, 236));
        QCOMPARE(Notifications::trackingChanged.size(), 28);
    }

    void chinese_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("simplified")
            << QByteArray() << QByteArray("zh_CN.UTF-8") << QByteArray() << true;
        QTest::newRow("traditional")
            << QByteArray("zh_TW.UTF-8") << QByteArray() << QByteArray() << true;
        QTest::newRow("bare zh") << QByteArray() << QByteArray("zh") << QByteArray() << true;
        QTest::newRow("english") << QByteArray() << QByteArray("en_US.UTF-8") << QByteArray()
                                 << false;
        QTest::newRow("japanese") << QByteArray() << QByteArray("ja_JP.UTF-8") << QByteArray()
                                  << false;
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false;
        // With the C locale in force the language list is not consulted, even though it names
        // Chinese.
        QTest::newRow("C ignores LANGUAGE")
            << QByteArray("C") << QByteArray() << QByteArray("zh_CN") << false;
        // LANGUAGE is a list separated by colons. Its first entry outranks LANG as long as the
        // locale is not C.
        QTest::newRow("LANGUAGE first entry")
            << QByteArray() << QByteArray("en_US.UTF-8") << QByteArray("zh_CN:en") << true;
        QTest::newRow("LC_ALL wins over LANG")
            << QByteArray("en_GB.UTF-8") << QByteArray("zh_CN.UTF-8") << QByteArray() << false;
    }
    void chinese()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, language);
        QFETCH(bool, chinese);
        // The guard must come first, as it removes whatever the person running the test has set.
        // An empty column then leaves its variable unset instead of setting it to nothing.
        LocaleEnv env;
        if (!lcAll.isEmpty())
            qputenv("LC_ALL", lcAll);
        if (!lang.isEmpty())
            qputenv("LANG", lang);
        if (!language.isEmpty())
            qputenv("LANGUAGE", language);
        QCOMPARE(L10n::isChinese(), chinese);
    }

    // Both answers are asked for in one process, so a result remembered from the first call would
    // fail the second check.
    void chineseFollowsAChangeOfLocale()
    {
        LocaleEnv env;
        qputenv("LANG", "en_US.UTF-8");
        QVERIFY(!L10n::isChinese());
        qputenv("LANG", "zh_CN.UTF-8");
        QVERIFY(L10n::isChinese());
    }
};

QTEST_GUILESS_MAIN(SupportTest)
#include "tst_support.moc"
