#include "dashboard/pages/Html.h"
#include "dashboard/pages/Style.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>

namespace {

// The custom properties of the style sheet's light :root, or of the one in
// its prefers-color-scheme: dark block laid over them.
QMap<QString, QString> colours(bool dark)
{
    const QString css = QString::fromStdString(Style::css());
    const qsizetype darkAt = css.indexOf("prefers-color-scheme: dark");
    QMap<QString, QString> found;
    const QRegularExpression property("--([a-z0-9]+):\\s*(#[0-9a-fA-F]{6})");
    const QString light = css.left(darkAt);
    for (const auto& m : property.globalMatch(light))
        found[m.captured(1)] = m.captured(2);
    if (dark) {
        const QString block = css.mid(darkAt, css.indexOf("}\n}", darkAt) - darkAt);
        for (const auto& m : property.globalMatch(block))
            found[m.captured(1)] = m.captured(2);
    }
    return found;
}

// WCAG 2's relative luminance and contrast ratio.
double luminance(const QString& hex)
{
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = hex.mid(1 + 2 * i, 2).toInt(nullptr, 16) / 255.0;
        sum += weight[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double ratio(const QString& a, const QString& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class StyleTest : public QObject {
    Q_OBJECT
private slots:
    // Links, text, bars and every colour of the timeline stand out 4.5:1
    // from the page and from a card, light and dark.
    void contrast_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("background");
        for (bool dark : {false, true}) {
            for (const char* colour :
                 {"fg", "muted", "accent", "bar", "c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"})
                for (const char* background : {"bg", "card"})
                    QTest::addRow("%s, %s on %s", dark ? "dark" : "light", colour, background)
                        << dark << QString(colour) << QString(background);
        }
    }
    void contrast()
    {
        QFETCH(bool, dark);
        QFETCH(QString, colour);
        QFETCH(QString, background);
        const auto sheet = colours(dark);
        QVERIFY2(sheet.contains(colour) && sheet.contains(background), qPrintable(colour));
        const double found = ratio(sheet[colour], sheet[background]);
        QVERIFY2(found >= 4.5, qPrintable(QString("%1 on %2: %3:1")
                                              .arg(sheet[colour], sheet[background])
                                              .arg(found, 0, 'f', 2)));
    }

    // A chart's label fits its room: cut between characters, a wide
    // character counted twice, the whole name kept for the hover.
    void shortenedLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "Terminal" << 10 << "Terminal";
        QTest::newRow("exactly fits") << "0123456789" << 10 << "0123456789";
        QTest::newRow("one too many") << "0123456789A" << 10 << "012345678…";
        QTest::newRow("300 characters, no space")
            << QString(300, 'x') << 22 << QString(21, 'x') + "…";
        QTest::newRow("Chinese counts two") << "终端模拟器应用程序" << 10 << "终端模拟…";
        QTest::newRow("mixed, never half a character") << "a终端模拟器" << 6 << "a终端…";
        QTest::newRow("empty") << "" << 5 << "";
    }
    void shortenedLabels()
    {
        QFETCH(QString, text);
        QFETCH(int, columns);
        QFETCH(QString, shown);
        const std::string utf8 = text.toStdString();
        const std::string cut = Html::shorten(utf8, columns);
        QCOMPARE(QString::fromStdString(cut), shown);
        const std::string label = Html::chartLabel(utf8, columns);
        if (cut == utf8)
            QCOMPARE(label, utf8);
        else
            QVERIFY(label.find("<title>" + utf8 + "</title>") != std::string::npos);
    }

    // The program serves the style sheet's file byte for byte, as built in.
    void sheetIsTheFile()
    {
        QFile file(QStringLiteral(CHRONVEL_DASHBOARD_CSS));
        QVERIFY2(file.open(QIODevice::ReadOnly), CHRONVEL_DASHBOARD_CSS);
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() > 1000);
        QCOMPARE(QByteArray::fromStdString(Style::css()), bytes);
    }
};

QTEST_GUILESS_MAIN(StyleTest)
#include "tst_dashboard_style.moc"
