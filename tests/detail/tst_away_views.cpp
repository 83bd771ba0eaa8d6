#include "DetailFixture.h"
#include "detail/DetailHeader.h"
#include "detail/FooterButton.h"
#include "detail/OrbDetailView.h"
#include "detail/StatusDot.h"
#include "detail/TextLine.h"
#include "menubar/MenuBarController.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbLayers.h"
#include "support/SemanticColors.h"
#include "support/text/TimeFormatter.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 120 && c.blue() < 120;
}

// The three views on one tracker, as the program has them: the orb, the
// detail panel and the tray menu. The tracker runs on the rig's manual clock;
// the orb's animation clock stands still, so only the tracker's tick repaints.
struct Views {
    DetailFixture f;
    FloatingOrbView orb{f.tracker, f.focus, nullptr, [] { return qint64(1'000'000); }};
    OrbDetailView detail{f.tracker, f.store, f.focus};
    MenuBarController menu{f.tracker, f.store, f.focus};

    Views()
    {
        f.focus.frontmost = FakeFocusSource::app("org.example.editor", "Editor", 7);
        f.focus.running = {*f.focus.frontmost};
        menu.setup();
        orb.show();
        detail.show();
    }

    void run(const QString& script)
    {
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1Char('+')))
                f.clock.advance(step.mid(1).toDouble());
            else if (step == "start")
                f.tracker.startTracking();
            else if (step == "stop")
                f.tracker.stopTracking();
            else if (step.startsWith("away")) // away:<seconds since the last input>
                f.goAway(step.section(QLatin1Char(':'), 1).toDouble());
            else if (step == "back")
                f.comeBack();
            else if (step == "empty") { // nothing active since 2 s, past the grace
                f.focus.emptyDesktop(f.tracker.steadyClock()() - std::chrono::seconds(2));
                QTest::qWait(50);
            } else if (step == "editor")
                f.focus.activate(*f.focus.frontmost);
            else
                QFAIL(qPrintable("unknown step " + step));
        }
    }

    QString status() { return detail.findChild<TextLine*>("statusLabel")->text(); }
    QString sessionClock() { return detail.findChild<TextLine*>("sessionClock")->text(); }
    QString currentName() { return detail.findChild<TextLine*>("currentAppName")->text(); }
    // The toggle is the fourth item from the end of the menu.
    QString toggle() { return menu.menu()->actions().end()[-4]->text(); }

    // How far the ball's centre is from grey: yellow while live, little
    // while dimmed.
    int ballColourfulness()
    {
        QImage image(orb.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        orb.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Left of the content, on the ball.
        const QColor c = image.pixelColor(OrbLayers::side / 2 - 20, OrbLayers::side / 2);
        return c.red() - c.blue();
    }
};

} // namespace

class TestAwayViews final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCursor::setPos(-1000, -1000);
        QApplication::setPalette(QPalette(QColor(236, 236, 236)));
    }

    void views_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("live");        // green light, ring, running clock
        QTest::addColumn<bool>("dimmed");      // the orb's away picture
        QTest::addColumn<double>("shown");     // seconds on the orb's clock now
        QTest::addColumn<QString>("toggle");   // the menu's toggle
        QTest::addColumn<QString>("footer");   // the panel's pause button
        QTest::addColumn<bool>("application"); // its icon on the orb, its name in the panel

        const QByteArray en("en_US.UTF-8");
        QTest::newRow("tracking") << en << "start +10"
                                  << "Tracking" << true << false << 10.0 << "⏸  Pause"
                                  << "Pause" << true;
        // The session was cut at the last input, 3 s before the absence was
        // noticed; the clock keeps that length.
        QTest::newRow("away") << en << "start +10 away:3 +60"
                              << "Away" << false << true << 7.0 << "⏸  Pause"
                              << "Pause" << true;
        QTest::newRow("away, Chinese") << QByteArray("zh_CN.UTF-8") << "start +10 away:3 +60"
                                       << "离开" << false << true << 7.0 << "⏸  暂停追踪"
                                       << "暂停" << true;
        QTest::newRow("away, then back") << en << "start +10 away:3 +60 back +2"
                                         << "Tracking" << true << false << 2.0 << "⏸  Pause"
                                         << "Pause" << true;
        QTest::newRow("paused") << en << "start +10 stop"
                                << "Paused" << false << false << 0.0 << "▶  Resume"
                                << "Resume" << false;
        // A pause outranks an absence, and the return does not end it.
        QTest::newRow("paused, then away") << en << "start +10 stop +5 away:0 +60"
                                           << "Paused" << false << false << 0.0 << "▶  Resume"
                                           << "Resume" << false;
        QTest::newRow("paused, then away, then back")
            << en << "start +10 stop +5 away:0 +60 back +2"
            << "Paused" << false << false << 0.0 << "▶  Resume"
            << "Resume" << false;
        QTest::newRow("away, paused, back") << en << "start +10 away:0 +30 stop +30 back +2"
                                            << "Paused" << false << false << 0.0 << "▶  Resume"
                                            << "Resume" << false;
        // The desktop clicked: the session ends, and no view goes on showing
        // the last application as if it ran.
        QTest::newRow("nothing active") << en << "start +10 empty +3"
                                        << "Nothing active" << false << false << 0.0 << "⏸  Pause"
                                        << "Pause" << false;
        QTest::newRow("nothing active, Chinese")
            << QByteArray("zh_CN.UTF-8") << "start +10 empty +3"
            << "无活动窗口" << false << false << 0.0 << "⏸  暂停追踪"
            << "暂停" << false;
        QTest::newRow("nothing active, then an application")
            << en << "start +10 empty +3 editor +4"
            << "Tracking" << true << false << 4.0 << "⏸  Pause"
            << "Pause" << true;
    }

    void views()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, script);
        QFETCH(QString, status);
        QFETCH(bool, live);
        QFETCH(bool, dimmed);
        QFETCH(double, shown);
        QFETCH(QString, toggle);
        QFETCH(QString, footer);
        QFETCH(bool, application);
        qputenv("LC_ALL", locale);
        qunsetenv("LANGUAGE");

        Views v;
        v.run(script);
        QCOMPARE(v.status(), status);
        const QPalette& palette = v.detail.palette();
        QCOMPARE(v.detail.findChild<StatusDot*>("statusDot")->dotColor(),
                 live ? SemanticColors::systemGreen(palette) : SemanticColors::systemGray(palette));
        QCOMPARE(v.detail.findChild<FooterButton*>("pauseButton")->label(), footer);
        QCOMPARE(v.toggle(), toggle);
        QCOMPARE(v.orb.isDimmed(), dimmed);
        // The orb takes the turn of the event loop after the change.
        QTRY_COMPARE(v.orb.showsIcon(), application);
        QCOMPARE(v.currentName() != QStringLiteral("\u2014"), application);
        QCOMPARE(v.ballColourfulness() < 60, dimmed);
        // A live clock catches up on the tracker's next tick.
        QTRY_COMPARE(v.orb.clockText(), TimeFormatter::clock(shown));
        QCOMPARE(v.orb.isAnimating(), live);
        QCOMPARE(v.orb.ringFrame() >= 0, live);
        // Only a live session is open.
        QCOMPARE(v.f.tracker.currentSession().has_value(), live);

        // Time passes: a live clock moves on the next tick; otherwise nothing
        // moves and the orb is not repainted at all.
        // What is already due (the first exposure, the change of state)
        // is painted before counting starts.
        QTest::qWait(200);
        PaintCounter paints(v.orb);
        const QString panelClock = v.sessionClock();
        v.f.clock.advance(5);
        if (live) {
            QTRY_COMPARE(v.orb.clockText(), TimeFormatter::clock(shown + 5));
            QVERIFY(v.sessionClock() != panelClock);
            QVERIFY(paints.count > 0);
        } else {
            QTest::qWait(1300); // longer than the tracker's tick
            QCOMPARE(v.orb.clockText(), TimeFormatter::clock(shown));
            QCOMPARE(v.sessionClock(), panelClock);
            QCOMPARE(paints.count, 0);
            QVERIFY(!v.orb.isAnimating());
        }
    }

    // Sessions that cannot be written are said before anything else; the
    // status underneath comes back once they can.
    void notSavingOutranksAway()
    {
        qputenv("LC_ALL", "en_US.UTF-8");
        DetailHeader header;
        auto* status = header.findChild<TextLine*>("statusLabel");
        auto* dot = header.findChild<StatusDot*>("statusDot");
        auto* notice = header.findChild<QLabel*>("statusNotice");
        header.setTracking(true);
        header.setAway(true);
        QCOMPARE(status->text(), QStringLiteral("Away"));
        header.setSavingProblem(QStringLiteral("disk full"));
        QCOMPARE(status->text(), QStringLiteral("Not saving"));
        QVERIFY(isRed(dot->dotColor()));
        QCOMPARE(notice->text(), QStringLiteral("disk full"));
        header.setAway(false);
        QCOMPARE(status->text(), QStringLiteral("Not saving"));
        QVERIFY(isRed(dot->dotColor()));
        // With a limitation, both are said: the problem first.
        header.setNotice(QStringLiteral("windows hidden"));
        QCOMPARE(notice->text(), QStringLiteral("disk full\nwindows hidden"));
        header.setAway(true);
        header.setSavingProblem(QString());
        QCOMPARE(status->text(), QStringLiteral("Away"));
        QCOMPARE(dot->dotColor(), SemanticColors::systemGray(dot->palette()));
        QCOMPARE(notice->text(), QStringLiteral("windows hidden"));
    }
};

QTEST_MAIN(TestAwayViews)
#include "tst_away_views.moc"
