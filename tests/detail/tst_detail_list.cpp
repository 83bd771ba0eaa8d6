#include "DetailViewTest.h"
#include "detail/AppIconView.h"
#include "detail/AppRow.h"
#include "detail/FooterButton.h"
#include "detail/StatusDot.h"
#include "detail/TodaySection.h"
#include "platform/desktop/AppNames.h"
#include "support/Colors.h"
#include "support/SemanticColors.h"
#include "support/text/TimeFormatter.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using Symbol = Symbols::Symbol;

class TestDetailList : public DetailViewTest {
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void emptyList()
    {
        view->show();
        QVERIFY(part<TextLine>("emptyLabel")->isVisible());
        QVERIFY(!part<QScrollArea>("todayList")->isVisible());
        QCOMPARE(text("todayTotal"), QStringLiteral("0s"));
    }

    void listHeight_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<int>("height");
        QTest::newRow("two rows: as tall as they are") << 2 << 2 * 30 + 4;
        QTest::newRow("twelve rows: stops at 160") << 12 << 160;
    }

    // The list is as tall as its rows up to 160, then scrolls without bars;
    // rows keep the store's order and the total adds every entry.
    void listHeight()
    {
        QFETCH(int, apps);
        QFETCH(int, height);
        double total = 0;
        for (int i = 0; i < apps; ++i) {
            const double seconds = 600 + 60 * ((i * 7) % apps); // stored out of order
            f->saveToday(QStringLiteral("app%1").arg(i), QStringLiteral("App %1").arg(i), seconds,
                         i);
            total += seconds;
        }
        // The panel shows the tracker's last read of the file.
        f->tracker.refreshToday();
        QTRY_COMPARE(f->tracker.todayUsage().size(), apps);
        view->show();
        auto* list = part<QScrollArea>("todayList");
        QVERIFY(list->isVisible());
        QCOMPARE(list->height(), height);
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->verticalScrollBar()->maximum() > 0, apps == 12);
        // The wheel scrolls the list although no bar is shown.
        const QPointF middle(list->viewport()->rect().center());
        QWheelEvent wheel(middle, list->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
        QCOMPARE(list->verticalScrollBar()->value() > 0, apps == 12);

        const QList<AppRow*> rows = part<TodaySection>("today")->rows();
        const QList<AppUsageSummary> usage = f->store.todayUsage();
        QCOMPARE(rows.size(), usage.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i]->bundleID(), usage[i].bundleID);
            QVERIFY(rows[i]->y() >= (i == 0 ? 0 : rows[i - 1]->y() + rows[i - 1]->height()));
        }
        QCOMPARE(text("todayTotal"), TimeFormatter::compact(total));
        // The content still fits the panel.
        QVERIFY(view->contentRect().height() <= view->height());
    }

    // A row that stays in the list keeps its widget, and with it the hover;
    // a row whose application left the list goes.
    void rowsKeepTheirIdentityAcrossReloads()
    {
        f->saveToday("a", "Alpha", 300);
        f->saveToday("b", "Beta", 200);
        f->saveToday("c", "Gamma", 100);
        view->show(); // the figures arrive from a read off the GUI thread
        auto* section = part<TodaySection>("today");
        QTRY_COMPARE(section->rows().size(), 3);
        AppRow* gamma = section->rows().at(2);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(gamma, &enter);
        QVERIFY(gamma->isHovering());

        f->saveToday("c", "Gamma", 1000, 30); // now first
        view->reload();
        QTRY_COMPARE(section->rows().at(0), gamma);
        QVERIFY(gamma->isHovering());
        QTRY_COMPARE(gamma->durationText(), QStringLiteral("18m"));
        QTRY_VERIFY(gamma->y() < section->rows().at(1)->y());

        // At midnight the list empties; the next day's first row is placed.
        f->clock.advance(24 * 3600);
        view->reload();
        QVERIFY(section->rows().isEmpty());
        QCOMPARE(section->findChildren<AppRow*>().size(), 0);
        QVERIFY(!part<QScrollArea>("todayList")->isVisible());
        f->saveToday("d", "Delta", 42);
        view->reload();
        QTRY_COMPARE(section->rows().size(), 1);
        AppRow* delta = section->rows().at(0);
        QCOMPARE(delta->appName(), QStringLiteral("Delta"));
        QVERIFY(!delta->isHovering());
        QTRY_VERIFY(delta->isVisible() && delta->height() == 30);
        QCOMPARE(part<QScrollArea>("todayList")->height(), 34);
    }

    // Reloads when shown and then on the timer, never while hidden.
    void reloadTimerRunsOnlyWhileShown()
    {
        QCOMPARE(view->reloadInterval(), 10'000);
        QSignalSpy reloads(view.get(), &OrbDetailView::reloaded);
        view->setReloadInterval(40);
        QTest::qWait(150);
        QCOMPARE(reloads.size(), 0);

        view->show();
        QCOMPARE(reloads.size(), 1);
        QVERIFY(view->isReloadTimerActive());
        QTRY_VERIFY(reloads.size() >= 4);

        f->saveToday("late", "Late", 90);
        QTRY_COMPARE(view->todayUsage().size(), 1);

        view->hide();
        QVERIFY(!view->isReloadTimerActive());
        const qsizetype afterHide = reloads.size();
        QTest::qWait(200);
        QCOMPARE(reloads.size(), afterHide);

        view->show();
        QCOMPARE(reloads.size(), afterHide + 1);
        QVERIFY(view->isReloadTimerActive());
    }

    // A long name stays on one line, shortened at the end.
    void longNamesAreShortened()
    {
        const QString name(80, QLatin1Char('W'));
        f->focus.frontmost = FakeFocusSource::app("long", name);
        f->saveToday("long", name, 120);
        f->tracker.startTracking();
        view->show();
        auto* current = part<TextLine>("currentAppName");
        QCOMPARE(current->text(), name);
        QVERIFY(current->displayedText().endsWith(QChar(0x2026)));
        QCOMPARE(current->height(), current->fontMetrics().height());
        QVERIFY(current->geometry().right() < view->width());

        QTRY_COMPARE(part<TodaySection>("today")->rows().size(), 1);
        AppRow* row = part<TodaySection>("today")->rows().at(0);
        QVERIFY(row->displayedName().endsWith(QChar(0x2026)));
        QCOMPARE(row->height(), 30);
    }

    // Rows stored in English, shown after a change to Chinese: the list and
    // the current application take their entry's Chinese name, an
    // application without an entry keeps its stored one, and the store's
    // rows keep theirs.
    void namesFollowTheLanguage()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("applications")));
        QFile entry(dir.filePath("applications/org.example.Files.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Files\nName[zh_CN]=文件\n");
        entry.close();
        const auto catalog =
            DesktopEntryCatalog::read({dir.filePath("applications")}, "en_US.UTF-8", nullptr);
        const AppNames names([catalog] { return catalog; });
        f->focus.names = &names;

        f->saveToday("org.example.Files", "Files", 120);
        f->saveToday("XClock", "XClock", 60, 5);
        f->focus.frontmost = FakeFocusSource::app("org.example.Files", "Files");
        setLanguage("zh_CN.UTF-8");
        f->tracker.startTracking();
        view->show();
        const auto shownNames = [this] {
            QStringList out;
            for (const AppRow* row : part<TodaySection>("today")->rows())
                out << row->appName();
            return out;
        };
        QTRY_COMPARE(shownNames(), (QStringList{"文件", "XClock"}));
        QCOMPARE(text("currentAppName"), QStringLiteral("文件"));

        setLanguage("en_US.UTF-8");
        view->reload();
        QCOMPARE(shownNames(), (QStringList{"Files", "XClock"}));
        for (const AppUsageSummary& stored : f->store.todayUsage())
            QCOMPARE(stored.appName, stored.bundleID == "XClock" ? QStringLiteral("XClock")
                                                                 : QStringLiteral("Files"));
    }
};

QTEST_MAIN(TestDetailList)
#include "tst_detail_list.moc"
