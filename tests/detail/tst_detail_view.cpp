#include "DetailViewTest.h"
#include "detail/AppIconView.h"
#include "detail/AppRow.h"
#include "detail/FooterButton.h"
#include "detail/StatusDot.h"
#include "detail/TodaySection.h"
#include "support/Colors.h"
#include "support/SemanticColors.h"
#include "support/text/TimeFormatter.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

using Symbol = Symbols::Symbol;

namespace {

// WCAG's contrast ratio of two colours, from their relative luminance.
qreal contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](qreal v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestDetailView : public DetailViewTest {
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void liveState_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QStringList>("otherLabels");
        QTest::addColumn<QString>("emptyText");

        const QStringList en{"Dashboard", "Quit"};
        const QStringList zh{"数据看板", "退出"};
        QTest::newRow("paused, English") << QByteArray("en_US.UTF-8") << false << "Paused"
                                         << "TODAY"
                                         << "Resume" << en << "No records";
        QTest::newRow("tracking, English") << QByteArray("en_US.UTF-8") << true << "Tracking"
                                           << "TODAY"
                                           << "Pause" << en << "No records";
        QTest::newRow("paused, Chinese") << QByteArray("zh_CN.UTF-8") << false << "已暂停"
                                         << "今日"
                                         << "继续" << zh << "暂无记录";
        QTest::newRow("tracking, Chinese") << QByteArray("zh_CN.UTF-8") << true << "追踪中"
                                           << "今日"
                                           << "暂停" << zh << "暂无记录";
    }

    // Header, current application and footer for each tracking state, in both
    // languages; the colours checked are the ones painted.
    void liveState()
    {
        QFETCH(QByteArray, locale);
        QFETCH(bool, tracking);
        QFETCH(QString, status);
        QFETCH(QString, heading);
        QFETCH(QString, firstLabel);
        QFETCH(QStringList, otherLabels);
        QFETCH(QString, emptyText);
        setLanguage(locale.constData());
        const QIcon frontIcon = solidIcon(Qt::red);
        f->focus.frontmost = RunningApplication{"Editor", "org.example.editor", frontIcon, 7, {}};
        f->focus.running = {*f->focus.frontmost};
        if (tracking)
            f->tracker.startTracking();
        view->show();

        QCOMPARE(text("statusLabel"), status);
        QCOMPARE(text("todayHeading"), heading);
        QCOMPARE(text("emptyLabel"), emptyText);
        QCOMPARE(text("titleLabel"), QStringLiteral("Chronvel"));
        QCOMPARE(part<TextLine>("titleLabel")->color(),
                 SemanticColors::color(SemanticColors::Role::Pulse, view->palette()));
        QCOMPARE(text("sessionClock"), QStringLiteral("00:00"));

        auto* dot = part<StatusDot>("statusDot");
        const QPalette& palette = view->palette();
        const QColor dotColour =
            tracking ? SemanticColors::systemGreen(palette) : SemanticColors::systemGray(palette);
        QCOMPARE(dot->dotColor(), dotColour);
        QCOMPARE(dot->glowColor().alpha() > 0, tracking);
        const QImage dotImage = dot->grab().toImage();
        QCOMPARE(dotImage.pixelColor(dotImage.rect().center()).rgb(), dotColour.rgb());
        // Outside the dot: the glow while tracking, nothing while paused.
        const QColor rim = dotImage.pixelColor(dotImage.width() / 2, 2);
        QCOMPARE(rim.alpha() > 0 && rim.green() > rim.red(), tracking);

        auto* first = part<FooterButton>("pauseButton");
        QCOMPARE(first->symbol(), tracking ? Symbol::PauseFill : Symbol::PlayFill);
        QCOMPARE(first->label(), firstLabel);
        QCOMPARE(first->isAccent(), tracking);
        QCOMPARE(first->foregroundColor(),
                 tracking ? SemanticColors::color(SemanticColors::Role::Pulse, palette)
                          : SemanticColors::secondaryLabel(palette));
        const QStringList& others = otherLabels;
        QCOMPARE(part<FooterButton>("dashboardButton")->label(), others[0]);
        QCOMPARE(part<FooterButton>("dashboardButton")->symbol(), Symbol::ChartBarFill);
        QCOMPARE(part<FooterButton>("quitButton")->label(), others[1]);
        QCOMPARE(part<FooterButton>("quitButton")->symbol(), Symbol::Power);
        // Chinese labels take a pixel more than the Latin ones.
        QCOMPARE(part<FooterButton>("quitButton")->font().pixelSize(),
                 locale.startsWith("zh") ? 10 : 9);
        QCOMPARE(part<FooterButton>("quitButton")->foregroundColor(),
                 SemanticColors::secondaryLabel(palette));

        // Paused: a dash and the placeholder; tracking: the running
        // application's name and its own icon.
        auto* icon = part<AppIconView>("currentAppIcon");
        QCOMPARE(text("currentAppName"), tracking ? QStringLiteral("Editor") : QStringLiteral("—"));
        QCOMPARE(icon->isPlaceholder(), !tracking);
        if (tracking)
            QCOMPARE(icon->icon().cacheKey(), frontIcon.cacheKey());
    }

    // The live part follows the tracker at once; the list waits for a reload.
    void pauseAndResumeFromTheFooter()
    {
        f->focus.frontmost = FakeFocusSource::app("org.example.editor", "Editor");
        f->tracker.startTracking();
        view->show();
        QVERIFY(view->todayUsage().isEmpty());

        f->clock.advance(65);
        QTRY_COMPARE(text("sessionClock"), QStringLiteral("01:05"));

        QTest::mouseClick(part<FooterButton>("pauseButton"), Qt::LeftButton);
        QVERIFY(!f->tracker.isTracking());
        QCOMPARE(text("statusLabel"), QStringLiteral("Paused"));
        QCOMPARE(text("currentAppName"), QStringLiteral("—"));
        QCOMPARE(text("sessionClock"), QStringLiteral("00:00"));
        QCOMPARE(part<FooterButton>("pauseButton")->symbol(), Symbol::PlayFill);
        // The session was stored, and the list shows it once the tracker's
        // next read of the file arrives, without waiting for a reload.
        QCOMPARE(f->store.todayUsage().size(), 1);
        QTRY_COMPARE(text("todayTotal"), QStringLiteral("1m"));
        QVERIFY(!part<TextLine>("emptyLabel")->isVisible());

        QTest::mouseClick(part<FooterButton>("pauseButton"), Qt::LeftButton);
        QVERIFY(f->tracker.isTracking());
        QCOMPARE(text("statusLabel"), QStringLiteral("Tracking"));
        QCOMPARE(text("currentAppName"), QStringLiteral("Editor"));
    }

    void textContrast_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QString>("part");
        QTest::addColumn<double>("minimum");
        // The colour the text must be painted in; invalid when any will do.
        QTest::addColumn<QColor>("exact");
        const QColor light(236, 236, 236);
        const QColor white(255, 255, 255);
        const QColor dark(45, 45, 48);
        const QColor yellow(0xFF, 0xCC, 0x00);
        // Yellow text on a light window has a darker yellow of the same hue.
        for (const char* part : {"titleLabel", "sessionClock", "pauseButton"}) {
            QTest::addRow("light, %s", part) << light << QString(part) << 4.5 << QColor();
            QTest::addRow("white, %s", part) << white << QString(part) << 4.5 << QColor();
            QTest::addRow("dark, %s", part) << dark << QString(part) << 4.5 << yellow;
        }
        // Quit is as readable as the other secondary labels of the footer.
        QTest::newRow("light, quit") << light << "quitButton" << 3.5 << QColor();
        QTest::newRow("dark, quit") << dark << "quitButton" << 3.5 << QColor();
    }

    // Measured on the panel as painted: the part's most contrasting pixel
    // (the core of its text or glyph) against the background at its corner.
    void textContrast()
    {
        QFETCH(QColor, window);
        QFETCH(QString, part);
        QFETCH(double, minimum);
        QFETCH(QColor, exact);
        QApplication::setPalette(QPalette(window));
        f->focus.frontmost = FakeFocusSource::app("org.example.editor", "Editor");
        f->tracker.startTracking();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QImage image = view->grab().toImage();
        auto* widget = view->findChild<QWidget*>(part);
        QVERIFY(widget);
        const QRect box(widget->mapTo(view.get(), QPoint()), widget->size());
        const QColor background = image.pixelColor(box.topLeft() + QPoint(1, 1));
        QColor text = background;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (contrast(c, background) > contrast(text, background))
                    text = c;
            }
        const qreal ratio = contrast(text, background);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                  .arg(text.name(), background.name())
                                                  .arg(ratio, 0, 'f', 2)));
        // Antialiasing may leave a thin glyph's core a shade off its colour.
        if (exact.isValid())
            QVERIFY2(qAbs(text.red() - exact.red()) <= 8 &&
                         qAbs(text.green() - exact.green()) <= 8 &&
                         qAbs(text.blue() - exact.blue()) <= 8,
                     qPrintable(text.name()));
        if (!Colors::isDark(view->palette()) && part != "quitButton") {
            // The same hue as the accent, only darker.
            QVERIFY(qAbs(text.hsvHue() - Colors::pulse().hsvHue()) <= 2);
            QVERIFY(text.value() < Colors::pulse().value());
        }
    }

    // The status line says when sessions cannot be written, and gives the
    // place back once they can.
    void notSavingShowsInTheStatusLine()
    {
        setLanguage("en_US.UTF-8");
        f->focus.frontmost = FakeFocusSource::app("org.example.editor", "Editor");
        f->tracker.startTracking();
        view->show();
        QVERIFY(f->store.flush());
        QCOMPARE(text("statusLabel"), QStringLiteral("Tracking"));

        QVERIFY(QFile::remove(f->path()));
        QVERIFY(QDir().mkpath(f->path())); // a directory where the file should be
        f->saveToday("org.example.term", "Terminal", 30);
        QTRY_COMPARE(text("statusLabel"), QStringLiteral("Not saving"));
        // A red light, not the green one, and the reason in full below.
        const QColor red = part<StatusDot>("statusDot")->dotColor();
        QVERIFY2(red.red() > 200 && red.green() < 120, qPrintable(red.name()));
        auto* notice = view->findChild<QLabel*>("statusNotice");
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), f->store.savingProblem());

        QVERIFY(QDir().rmdir(f->path()));
        QTRY_COMPARE_WITH_TIMEOUT(text("statusLabel"), QStringLiteral("Tracking"), 10000);
        QCOMPARE(part<StatusDot>("statusDot")->dotColor(),
                 SemanticColors::systemGreen(view->palette()));
        QVERIFY(notice->isHidden());
        QVERIFY(f->store.flush());
        QCOMPARE(f->store.pendingCount(), std::size_t(0));
    }

    void background_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("light: the window colour") << QColor(236, 236, 236) << QColor(236, 236, 236);
        QTest::newRow("dark: near black") << QColor(45, 45, 48) << QColor(20, 20, 22);
    }

    // The content is painted in the background colour of the appearance, with
    // a faint yellow outline; the rest of the view is left unpainted.
    void background()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, expected);
        QPalette palette(window);
        view->setPalette(palette);
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->show();
        const QRect content = view->contentRect();
        QVERIFY(content.height() < view->height());
        const QImage image = view->grab().toImage();
        // Between the title and the close button nothing covers the panel.
        const QPoint inside(content.center().x() + 40, content.top() + 6);
        QCOMPARE(image.pixelColor(inside).rgb(), expected.rgb());
        // The left edge carries half of the outline: yellow over the panel.
        const QColor edge = image.pixelColor(0, content.center().y());
        QVERIFY2(edge.red() > edge.blue() + 4, qPrintable(edge.name()));

        const QColor label = SemanticColors::label(palette);
        QCOMPARE(label.red() > 128, Colors::isDark(palette));
    }

    void closeDashboardAndQuit()
    {
        view->show();
        QSignalSpy hides(view.get(), &OrbDetailView::hideRequested);
        QSignalSpy quits(view.get(), &OrbDetailView::quitRequested);

        QTest::mouseClick(view->findChild<QAbstractButton*>("closeButton"), Qt::LeftButton);
        QCOMPARE(hides.size(), 1);
        QVERIFY(f->focus.openedURLs.isEmpty());

        // The panel is asked to hide before the address is opened.
        qsizetype openedAtHide = -1;
        connect(view.get(), &OrbDetailView::hideRequested, this,
                [&] { openedAtHide = f->focus.openedURLs.size(); });
        QTest::mouseClick(part<FooterButton>("dashboardButton"), Qt::LeftButton);
        QCOMPARE(hides.size(), 2);
        QCOMPARE(openedAtHide, 0);
        QCOMPARE(f->focus.openedURLs,
                 QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:1012/dashboard"))});
        QCOMPARE(quits.size(), 0);

        QTest::mouseClick(part<FooterButton>("quitButton"), Qt::LeftButton);
        QCOMPARE(quits.size(), 1);
        QCOMPARE(hides.size(), 2);
    }

    void limitationIsTheState_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("blindStatus");
        QTest::addColumn<QString>("trackingStatus");
        QTest::newRow("English") << QByteArray("en_US.UTF-8") << "Cannot see"
                                 << "Tracking";
        QTest::newRow("Chinese") << QByteArray("zh_CN.UTF-8") << "无法获取窗口"
                                 << "追踪中";
    }
    // While the desktop hides the active window the header says so with no
    // live light, and no application is shown as current, though tracking
    // is on and the tracker last heard of one; all comes back with the
    // desktop's sight.
    void limitationIsTheState()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, blindStatus);
        QFETCH(QString, trackingStatus);
        setLanguage(locale.constData());
        f->focus.frontmost = RunningApplication{"Editor", "org.example.editor", {}, 7, {}};
        f->focus.running = {*f->focus.frontmost};
        f->tracker.startTracking();
        view->show();
        const QPalette& palette = view->palette();
        auto* dot = part<StatusDot>("statusDot");
        QCOMPARE(text("currentAppName"), QStringLiteral("Editor"));
        QCOMPARE(dot->dotColor(), SemanticColors::systemGreen(palette));

        f->focus.setLimitation(QStringLiteral("Cannot see the active window."));
        QCOMPARE(text("statusLabel"), blindStatus);
        QVERIFY(!dot->isTracking());
        QCOMPARE(dot->dotColor(), SemanticColors::systemGray(palette));
        QCOMPARE(text("currentAppName"), QStringLiteral("\u2014"));
        QCOMPARE(text("sessionClock"), QStringLiteral("00:00"));

        f->focus.setLimitation({});
        QCOMPARE(text("statusLabel"), trackingStatus);
        QVERIFY(dot->isTracking());
        QCOMPARE(text("currentAppName"), QStringLiteral("Editor"));
    }

    void limitationIsSaid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("beforeShow");
        const QString english = QStringLiteral(
            "Chronvel's GNOME Shell extension is not enabled, so the active window cannot be "
            "seen. Run:\ngnome-extensions enable chronvel-focus@chronvel.com\nIf nothing "
            "changes, log out and back in (on Wayland, GNOME Shell reads newly installed "
            "extensions only at login).");
        const QString chinese = QStringLiteral(
            "Chronvel 的 GNOME Shell 扩展未启用，无法获取当前窗口。请运行：\n"
            "gnome-extensions enable chronvel-focus@chronvel.com\n"
            "若仍无变化，请注销并重新登录（Wayland 下 GNOME Shell 只在登录时读取新安装的扩展）。");
        QTest::newRow("one line") << QStringLiteral("Cannot see the active window on this desktop")
                                  << false;
        // As long as the GNOME instructions, command and all; the program
        // knows them before the panel first shows.
        QTest::newRow("instructions, English") << english << false;
        QTest::newRow("instructions, English, known at start") << english << true;
        QTest::newRow("instructions, Chinese, known at start") << chinese << true;
    }

    // A desktop that hides the active window is said in full under the
    // header: every wrapped line gets its room and the panel still holds the
    // whole content. The notice goes when the desktop lets us see again.
    void limitationIsSaid()
    {
        QFETCH(QString, text);
        QFETCH(bool, beforeShow);
        auto* notice = view->findChild<QLabel*>("statusNotice");
        QVERIFY(notice);
        if (beforeShow)
            f->focus.setLimitation(text);
        view->show();
        if (!beforeShow) {
            QVERIFY(notice->isHidden());
            const int before = view->contentRect().height();
            f->focus.setLimitation(text);
            QTRY_VERIFY(view->contentRect().height() > before);
        }
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), text);
        QCOMPARE(notice->width(), view->contentRect().width());
        const auto needed = [&] {
            const QRect room = notice->contentsRect();
            return QFontMetrics(notice->font())
                .boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text)
                .height();
        };
        QTRY_VERIFY2(
            notice->contentsRect().height() >= needed(),
            qPrintable(
                QStringLiteral("%1 px for %2").arg(notice->contentsRect().height()).arg(needed())));
        // No more than the text's lines, and the panel's height holds it all.
        QVERIFY(notice->contentsRect().height() < needed() + QFontMetrics(notice->font()).height());
        QTRY_VERIFY(view->contentRect().height() <= view->sizeHint().height());
        const int with = view->contentRect().height();
        f->focus.setLimitation({});
        QVERIFY(notice->isHidden());
        QTRY_VERIFY(view->contentRect().height() < with);
    }
};

QTEST_MAIN(TestDetailView)
#include "tst_detail_view.moc"
