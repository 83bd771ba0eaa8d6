// Chronvel's menu in GNOME Shell's top bar, for a session without a tray:
// the real program (its windows offscreen), the real Shell with Chronvel's
// extension (started by scripts/gnome-fixture.sh), a real foot window, the
// Shell's own screenshots, clicks and keys on Mutter's virtual devices, and
// the database file read back with sqlite3.
#include "fakes/ChildProcesses.h"
#include "gnome/FootWindows.h"
#include "gnome/MutterKeyboard.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString chronvelName = QStringLiteral("com.chronvel.Chronvel");

// A StatusNotifier watcher, as a tray would run it, on a connection of its
// own so that it can come and go.
class FakeTrayWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
public:
    explicit FakeTrayWatcher(bool host)
        : m_host(host), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("trayWatcher")))
    {
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                             QDBusConnection::ExportAllProperties |
                                 QDBusConnection::ExportAllSignals);
        m_registered = m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    ~FakeTrayWatcher() override
    {
        m_bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("trayWatcher"));
    }
    bool isRegistered() const { return m_registered; }
    bool isHostRegistered() const { return m_host; }
    void setHost(bool host)
    {
        m_host = host;
        if (host)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    bool m_host;
    bool m_registered = false;
    QDBusConnection m_bus;
};

// The Shell's screen as it is now. The Shell serves screenshots only to a
// few well-known names; on the fixture's private bus the test holds one.
QImage shellScreen(const QString& file)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
    call << false << false << file;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The columns of area where two screens differ, as [first, last]; an empty
// range (first > last) when they do not.
std::pair<int, int> differingColumns(const QImage& a, const QImage& b, const QRect& area)
{
    int first = area.right() + 1;
    int last = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (rowA[x] != rowB[x]) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
        }
    }
    return {first, last};
}

// The smallest rectangle of area holding every pixel in which two screens
// differ; empty when they do not.
QRect differingRect(const QImage& a, const QImage& b, const QRect& area)
{
    QRect out;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (rowA[x] != rowB[x])
                out |= QRect(x, y, 1, 1);
    }
    return out;
}

// The bands of rows in area that hold something brighter than its most
// common colour: the lines of text of a menu, top to bottom.
QList<std::pair<int, int>> inkBands(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            std::tie(background, most) = std::pair(it.key(), it.value());
    QList<std::pair<int, int>> bands;
    int start = -1;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        bool ink = false;
        for (int x = area.left(); y <= area.bottom() && x <= area.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) - qGray(background) > 60;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.append({start, y - 1});
            start = -1;
        }
    }
    return bands;
}

// What Chronvel exports for the Shell to show, read as the extension does.
QList<QStringList> exportedItems()
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        chronvelName, QStringLiteral("/com/chronvel/Menu"), QStringLiteral("com.chronvel.Menu"),
        QStringLiteral("GetItems")));
    QList<QStringList> items;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return items;
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString kind, id, text, icon;
        argument.beginStructure();
        argument >> kind >> id >> text >> icon;
        argument.endStructure();
        items.append({kind, id, text, icon});
    }
    argument.endArray();
    return items;
}

} // namespace

class GnomeTopBarMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_children.stopAll(); }
    void shownWithoutATrayAndPausesThroughIt();

private:
    // The top bar's right-hand third, where the indicators sit.
    QRect statusArea(const QImage& screen) const
    {
        return QRect(screen.width() * 2 / 3, 0, screen.width() / 3, m_barHeight);
    }
    QImage screen() { return shellScreen(m_dir.filePath(QStringLiteral("screen.png"))); }
    // Waits (10 s at most) until the status area matches `shown`: differs
    // from the one without Chronvel's button, or equals it; the screen seen
    // last.
    QImage waitForButton(bool shown)
    {
        QImage now;
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(200)) {
            now = screen();
            const auto [first, last] = differingColumns(m_without, now, statusArea(now));
            if ((first <= last) == shown)
                break;
        }
        return now;
    }

    QTemporaryDir m_dir;
    ChildProcesses m_children;
    FootWindows m_windows;
    QImage m_without; // the screen before Chronvel started
    int m_barHeight = 0;
};

void GnomeTopBarMenuTest::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("CHRONVEL_GNOME_FIXTURE"),
             "run inside scripts/gnome-fixture.sh (ctest -L gnome)");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY2(FootWindows::available(), "foot is not installed");
    QVERIFY(m_dir.isValid());
    QVERIFY2(QDBusConnection::sessionBus().registerService(QStringLiteral("org.gnome.Screenshot")),
             "cannot hold the name the Shell's screenshots are served to");
}

void GnomeTopBarMenuTest::shownWithoutATrayAndPausesThroughIt()
{
    const qint64 foot = m_windows.start(QStringLiteral("chronvel-top-bar"), QStringLiteral("foot"));
    QVERIFY(foot);
    // Started first: the Shell shows a remote-access indicator in the top
    // bar for as long as the keyboard's session lasts.
    MutterKeyboard keyboard;
    QVERIFY2(keyboard.isReady(), qPrintable(keyboard.error()));
    QTest::qWait(1500);
    m_without = screen();
    QVERIFY2(!m_without.isNull(), "the Shell took no screenshot");
    // The top bar: the rows from the top that share the colour of its
    // top-right corner (the Shell paints it in one colour).
    const QRgb bar = m_without.pixel(m_without.width() - 1, 0);
    while (m_barHeight < m_without.height() / 4 &&
           m_without.pixel(m_without.width() - 1, m_barHeight) == bar)
        ++m_barHeight;
    QVERIFY2(m_barHeight >= 16, "no top bar on the screen");

    // The real program, in English, with a database file of its own.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QProcess* chronvel = m_children.start(
        QStringLiteral(CHRONVEL_BINARY), {},
        ChildProcesses::environmentWith(
            {QStringLiteral("XDG_DATA_HOME=") + data, QStringLiteral("XDG_CONFIG_HOME=") + config,
             QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("QT_QPA_PLATFORM=offscreen")}),
        m_dir.filePath(QStringLiteral("chronvel.log")));
    QCOMPARE(chronvel->state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(chronvelName), 15000);

    // No tray: the button appears.
    QImage shown = waitForButton(true);
    const auto [left, right] = differingColumns(m_without, shown, statusArea(shown));
    QVERIFY2(left <= right, "no button in the top bar while no tray runs");
    QVERIFY2(right - left < 100, "more changed in the top bar than one button");

    // A tray: hidden while a host is registered, back when it leaves.
    {
        FakeTrayWatcher watcher(true);
        QVERIFY(watcher.isRegistered());
        QImage hidden = waitForButton(false);
        auto [first, last] = differingColumns(m_without, hidden, statusArea(hidden));
        QVERIFY2(first > last, "the button stays beside a tray");
        watcher.setHost(false);
        shown = waitForButton(true);
        std::tie(first, last) = differingColumns(m_without, shown, statusArea(shown));
        QVERIFY2(first <= last, "the button does not come back when the tray host leaves");
    }
    // The watcher gone as well: still shown.
    QTest::qWait(500);
    shown = waitForButton(true);
    {
        const auto [first, last] = differingColumns(m_without, shown, statusArea(shown));
        QVERIFY2(first <= last, "the button went with the watcher");
    }

    // Chronvel's side: the tray menu's items, in English.
    QTest::qWait(2500); // foot's session is a few seconds old by now
    const QList<QStringList> items = exportedItems();
    QStringList texts;
    for (const QStringList& item : items)
        texts << item.value(0) + QLatin1Char(':') + item.value(2);
    QVERIFY2(texts.size() >= 7, qPrintable(texts.join(u'|')));
    QVERIFY2(texts.first().startsWith(QLatin1String("title:Today  ")), qPrintable(texts.first()));
    QVERIFY2(texts.filter(QStringLiteral("row:  chronvel-top-bar   ")).size() == 1,
             qPrintable(texts.join(u'|')));
    QCOMPARE(
        texts.mid(texts.size() - 4),
        QStringList({QStringLiteral("action:⏸  Pause"), QStringLiteral("action:Open Dashboard"),
                     QStringLiteral("separator:"), QStringLiteral("action:Quit Chronvel")}));

    // The Shell's side: a click on the button opens a menu under it with a
    // line for each item that is not a rule.
    // The Shell's side: the button reached from the keyboard, as the Shell
    // offers it (Ctrl+Alt+Tab to the top bar, then along it), and its menu
    // opened with Down, which also puts the focus on its first choice.
    auto press = [&keyboard](std::initializer_list<quint32> keys) {
        bool ok = true;
        for (quint32 key : keys)
            ok = keyboard.key(key, true) && ok;
        QTest::qWait(30);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            ok = keyboard.key(*it, false) && ok;
        QTest::qWait(300);
        return ok;
    };
    constexpr quint32 controlL = 0xffe3, rightKey = 0xff53, downKey = 0xff54, enterKey = 0xff0d;
    QVERIFY(press({controlL, MutterKeyboard::altL, MutterKeyboard::tab}));
    // Focused, the button is drawn highlighted.
    const QRect buttonArea(left, 0, right - left + 1, m_barHeight);
    bool focused = false;
    for (int step = 0; step < 10 && !focused; ++step) {
        const QImage now = screen();
        focused = differingRect(shown, now, buttonArea).isValid();
        if (!focused)
            QVERIFY(press({rightKey}));
    }
    QVERIFY2(focused, "the keyboard never reached the button");
    const QImage before = screen();
    QVERIFY(press({enterKey}));
    QImage open;
    QRect menuArea;
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QTest::qWait(200)) {
        open = screen();
        // Under the status area: the Shell's own notices drop down in the
        // middle.
        const int from = open.width() * 7 / 10;
        menuArea = differingRect(
            before, open,
            QRect(from, m_barHeight + 1, open.width() - from, open.height() - m_barHeight - 1));
        if (menuArea.width() > 80 && menuArea.height() > 100)
            break;
    }
    QVERIFY2(menuArea.width() > 80 && menuArea.height() > 100, "no menu opened under the button");
    QVERIFY2(menuArea.left() <= right && left <= menuArea.right() + 40,
             "the menu opened away from the button");
    if (const QString shot = qEnvironmentVariable("CHRONVEL_TOP_BAR_SHOT"); !shot.isEmpty())
        open.copy(QRect(open.width() - 560, 0, 560, 360)).save(shot);
    // A band of text in the menu for each item that is not a rule: the
    // title, the rows, the actions.
    const int lines =
        static_cast<int>(std::count_if(items.cbegin(), items.cend(), [](const QStringList& item) {
            return item.value(0) != "separator";
        }));
    const QList<std::pair<int, int>> bands =
        inkBands(open, menuArea.adjusted(8, 8, -menuArea.width() / 3, -8));
    QVERIFY2(
        bands.size() == lines,
        qPrintable(QStringLiteral("%1 lines of text for %2 items").arg(bands.size()).arg(lines)));

    // Pause: the first item that can be chosen, which has the focus.
    const QString db = data + QStringLiteral("/Chronvel/data.db");
    const std::optional<QString> beforePause =
        ChildProcesses::storedRows(db, QStringLiteral("appName, duration >= 4"));
    QVERIFY(press({downKey}));
    QVERIFY(press({enterKey}));
    // The open session is stored at its full length, and nothing is
    // counted afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(
        exportedItems().value(items.size() - 4).value(2) == QStringLiteral("▶  Resume"), 5000);
    QTest::qWait(1500);
    const std::optional<QString> paused =
        ChildProcesses::storedRows(db, QStringLiteral("appName, duration >= 4"));
    QTest::qWait(2000);
    const std::optional<QString> later =
        ChildProcesses::storedRows(db, QStringLiteral("appName, duration >= 4"));
    QVERIFY(paused && later);
    qInfo().noquote() << "rows before Pause:" << beforePause.value_or(QString()).trimmed()
                      << "after:" << paused->trimmed();
    QVERIFY2(paused->trimmed().endsWith(QLatin1String("|1")), qPrintable(*paused));
    QCOMPARE(*later, *paused);
}

QTEST_MAIN(GnomeTopBarMenuTest)
#include "tst_gnome_top_bar_menu.moc"
