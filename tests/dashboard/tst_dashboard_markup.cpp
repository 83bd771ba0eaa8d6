/*
 * Markup is checked at two levels: small pieces written through HtmlWriter and compared byte for
 * byte, then whole pages built by Views from a hand-made report. The report carries a name and an
 * id full of HTML's special characters, which must come out escaped in text and percent-encoded in
 * links. No server or database takes part.
 */
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/UsageReport.h"
#include "dashboard/pages/HtmlWriter.h"
#include "dashboard/pages/Labels.h"
#include "dashboard/pages/Views.h"

#include <QtTest>

namespace {

// Between them the characters cover all five that HTML escapes: a tag to open, a double quote to
// end an attribute, single quotes and an ampersand.
const std::string hostileName = "<script>alert(1)</script>\"onmouseover='x' & more";
const std::string hostileID = "<img src=x onerror=alert(1)>\"";

// Turns minutes after local midnight into the stored text form: 600 on a day without a clock
// change is 10:00.
std::string stored(QDate day, int minutes)
{
    return StoredTime::format(LocalCalendar::midnight(day) + std::chrono::minutes(minutes))
        .toStdString();
}

} // namespace

class TestDashboardMarkup : public QObject {
    Q_OBJECT

private slots:
    void writes_escaped_by_default_data();
    void writes_escaped_by_default();
    void closes_what_it_opened();
    void pages_show_hostile_names_as_text_data();
    void pages_show_hostile_names_as_text();
};

// The writing happens here, while the rows are built; the test function only compares the two byte
// arrays.
void TestDashboardMarkup::writes_escaped_by_default_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");

    std::string out;
    // One string serves all the rows, so it is emptied before each step and copied out before the
    // next one runs.
    auto write = [&](auto&& step) {
        out.clear();
        HtmlWriter html(out);
        step(html);
        return QByteArray::fromStdString(out);
    };
    QTest::newRow("text: every special character")
        << write([](HtmlWriter& h) { h.text("a < b > c & d \" e ' f"); })
        << QByteArray("a &lt; b &gt; c &amp; d &quot; e &#39; f");
    // Text that already looks like an entity gets its ampersand escaped again, so a browser shows
    // the five characters "&amp;" and not a lone "&".
    QTest::newRow("text: an entity is escaped, not kept")
        << write([](HtmlWriter& h) { h.text("&amp;"); }) << QByteArray("&amp;amp;");
    QTest::newRow("text: UTF-8 untouched")
        << write([](HtmlWriter& h) { h.text("仪表盘 ‹ › —"); }) << QByteArray("仪表盘 ‹ › —");
    QTest::newRow("attribute values escaped, names in order") << write([](HtmlWriter& h) {
        h.element("a", {{"href", "/x?a=1&b=\"2\""}, {"title", "<'>"}}, "go");
    }) << QByteArray("<a href=\"/x?a=1&amp;b=&quot;2&quot;\" title=\"&lt;&#39;&gt;\">go</a>");
    QTest::newRow("a value cannot leave its quotes") << write([](HtmlWriter& h) {
        h.single("input", {{"value", "\" onfocus=\"x"}});
    }) << QByteArray("<input value=\"&quot; onfocus=&quot;x\">");
    // An attribute with std::nullopt for its value is written as a bare name, and one whose third
    // member is false is dropped altogether, so aria-current is missing from the output.
    QTest::newRow("bare and left-out attributes") << write([](HtmlWriter& h) {
        h.single("input",
                 {{"required", std::nullopt}, {"aria-current", "page", false}, {"type", "date"}});
    }) << QByteArray("<input required type=\"date\">");
    // The unescaped piece affects only itself: text() later in the same chain escapes again.
    QTest::newRow("trusted markup is written as it is") << write([](HtmlWriter& h) {
        h.open("p").trustedMarkup("<svg><rect/></svg>").text("<b>").close();
    }) << QByteArray("<p><svg><rect/></svg>&lt;b&gt;</p>");
    // The self-closed line leaves nothing open, so the single close() ends the svg.
    QTest::newRow("SVG: self-closing, values escaped") << write([](HtmlWriter& h) {
        h.open("svg").selfClosing("line", {{"x1", "0"}, {"class", "a\"b"}}).close();
    }) << QByteArray("<svg><line x1=\"0\" class=\"a&quot;b\"/></svg>");
}

void TestDashboardMarkup::writes_escaped_by_default()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    QCOMPARE(written, expected);
}

// close() takes no name: the writer remembers what is open and ends the innermost element first.
// The depth goes from 3 back to 0, once for each close().
void TestDashboardMarkup::closes_what_it_opened()
{
    std::string out;
    HtmlWriter html(out);
    html.open("main").open("section", {{"id", "s"}}).open("h2");
    QCOMPARE(html.depth(), std::size_t(3));
    html.text("t").close().close().close();
    QCOMPARE(html.depth(), std::size_t(0));
    QCOMPARE(out, std::string("<main><section id=\"s\"><h2>t</h2></section></main>"));
}

// The kind travels as an int, and the test casts it back to DateRange::Kind.
void TestDashboardMarkup::pages_show_hostile_names_as_text_data()
{
    QTest::addColumn<bool>("appPage");
    QTest::addColumn<int>("kind");
    QTest::newRow("day summary") << false << int(DateRange::Kind::Day);
    QTest::newRow("week summary") << false << int(DateRange::Kind::Week);
    QTest::newRow("application's page") << true << int(DateRange::Kind::Week);
}

// A name and an id the user's own programs chose reach the page only as text:
// no element, no attribute, nothing a browser would run.
void TestDashboardMarkup::pages_show_hostile_names_as_text()
{
    QFETCH(bool, appPage);
    QFETCH(int, kind);
    const QDate day(2026, 12, 10);
    UsageReport report(DateRange(DateRange::Kind(kind), day));
    // The figures agree with each other: one session from 10:00 to 10:10 is 600 seconds, which is
    // also the total, the application's time, the day's time and the time of hour 10.
    report.state = SessionSource::State::Ready;
    report.total = 600;
    report.sessionCount = 1;
    const UsageReport::App app{hostileID, hostileName, 600, 1};
    report.apps.push_back(app);
    // Every day of the range gets an entry, with zero for the days other than the one used, so a
    // week has seven of them.
    for (QDate d : report.range.days())
        report.days.push_back({d, d == day ? 600.0 : 0.0});
    report.hours[10] = 600;
    report.sessions.push_back({1, hostileID, hostileName, stored(day, 600), stored(day, 610), 600});
    // Only the application's page is given the application it is about.
    if (appPage)
        report.app = app;

    for (bool chinese : {false, true}) {
        const Labels labels(chinese);
        const std::string page =
            appPage ? Views::application(labels, report, day) : Views::summary(labels, report, day);
        QVERIFY(!page.empty());
        // Each piece could appear only if a special character got through raw. The last one
        // includes the ">" because the harmless text "onerror=alert(1)" does appear on the page,
        // followed by "&gt;".
        for (const char* raw : {"<script", "<img", "\"onmouseover", "'x'", "onerror=alert(1)>"})
            QVERIFY2(page.find(raw) == std::string::npos, raw);
        QVERIFY(page.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot;onmouseover=&#39;x&#39; "
                          "&amp; more") != std::string::npos);
        // The application's page prints the id as text, while a summary has it inside a link,
        // where "<" becomes %3C, a space %20 and the double quote %22.
        if (appPage)
            QVERIFY(page.find("&lt;img src=x onerror=alert(1)&gt;&quot;") != std::string::npos);
        else // The link to its page: the id percent-encoded in the address.
            QVERIFY(page.find("/dashboard/app/%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E%22?") !=
                    std::string::npos);
    }
}

QTEST_GUILESS_MAIN(TestDashboardMarkup)
#include "tst_dashboard_markup.moc"
