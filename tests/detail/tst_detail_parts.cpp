/*
 * Checks the small painted parts of the detail panel (an app row, the footer button and the close
 * button) for how they look at rest, under the pointer and after it leaves. The tests build their
 * widgets on the stack, send enter and leave events by hand, then wait for the animation to reach
 * its end value. Colours come from the widgets' getters, and for the row and footer button also
 * from pixels of a grabbed image. Both depend on the light palette set before a test runs, since
 * expected colours are derived from it.
 */
#include "DetailFixture.h"
#include "detail/AppIcon.h"
#include "detail/AppRow.h"
#include "detail/CloseButton.h"
#include "detail/FooterButton.h"
#include "detail/TodaySection.h"
#include "support/Colors.h"
#include "support/SemanticColors.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Sends the event straight to the widget, so the real pointer plays no part. Delivery is
// synchronous: the hover state can be checked on return, while the eased values still need the
// event loop.
void hover(QWidget* widget, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

QColor opacity(const QColor& c, qreal o)
{
    return SemanticColors::withOpacity(c, o);
}

} // namespace

class TestDetailParts : public QObject {
    Q_OBJECT

private slots:
    // Runs again before every data row, and before the widgets exist, so they start out with this
    // palette.
    void init() { QApplication::setPalette(QPalette(QColor(236, 236, 236))); }

    // The row under the pointer: a faint background and a yellow total, eased
    // in, and both back when the pointer leaves.
    void rowHover()
    {
        QWidget host;
        // The host paints the window colour itself, giving the grabs a known backdrop wherever the
        // row paints nothing.
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* row = new AppRow(&host);
        layout->addWidget(row);
        row->setUsage(AppUsageSummary("ed", "Editor", 125), QIcon());
        host.resize(220, 30);
        host.show();
        const QPalette& palette = row->palette();
        // Halfway across the 220 px row and near its top edge; the later grabs sample the same
        // point so that they can be compared.
        const QColor restBackground = host.grab().toImage().pixelColor(110, 2);

        // 125 s is two whole minutes and 5 s; the rest is dropped.
        QCOMPARE(row->durationText(), QStringLiteral("2m"));
        QCOMPARE(row->durationColor(), SemanticColors::secondaryLabel(palette));
        QCOMPARE(row->backgroundColor().alpha(), 0);

        hover(row, true);
        QVERIFY(row->isHovering());
        // Eased, not switched: nothing has moved before the animation runs.
        QCOMPARE(row->durationColor(), SemanticColors::secondaryLabel(palette));
        // Spins the event loop until the colour arrives. The background is then compared without a
        // wait, so it must have reached its end by the same moment.
        QTRY_COMPARE(row->durationColor(),
                     SemanticColors::color(SemanticColors::Role::Pulse, palette));
        QCOMPARE(row->backgroundColor(), opacity(SemanticColors::label(palette), 0.05));
        const QColor hoveredBackground = host.grab().toImage().pixelColor(110, 2);
        QVERIFY2(hoveredBackground.lightness() < restBackground.lightness() - 5,
                 qPrintable(hoveredBackground.name() + " vs " + restBackground.name()));

        hover(row, false);
        QTRY_COMPARE(row->durationColor(), SemanticColors::secondaryLabel(palette));
        QCOMPARE(row->backgroundColor().alpha(), 0);
        // An exact match: no trace of the hover tint may remain.
        QCOMPARE(host.grab().toImage().pixelColor(110, 2), restBackground);
    }

    void footerButtonHover_data()
    {
        // The data function runs before init(), so it builds the same palette itself instead of
        // relying on the application's.
        const QPalette palette(QColor(236, 236, 236));
        QTest::addColumn<SemanticColors::Role>("tint");
        QTest::addColumn<bool>("accent");
        QTest::addColumn<QColor>("rest");
        QTest::addColumn<QColor>("hovered");
        QTest::addColumn<QColor>("background");
        // The text takes the accent's darker text colour, the fill the
        // accent itself.
        const QColor pulseText = SemanticColors::color(SemanticColors::Role::Pulse, palette);
        // With the accent, the text colour is the same at rest and hovered; only the fill and the
        // icon's scale show the hover.
        QTest::newRow("accent (pause while tracking)")
            << SemanticColors::Role::Pulse << true << pulseText << pulseText
            << opacity(Colors::pulse(), 0.12);
        QTest::newRow("plain (dashboard)")
            << SemanticColors::Role::SecondaryLabel << false
            << SemanticColors::secondaryLabel(palette) << SemanticColors::label(palette)
            << opacity(SemanticColors::label(palette), 0.07);
        QTest::newRow("plain, tertiary (quit)")
            << SemanticColors::Role::TertiaryLabel << false
            << SemanticColors::tertiaryLabel(palette) << SemanticColors::label(palette)
            << opacity(SemanticColors::label(palette), 0.07);
    }

    void footerButtonHover()
    {
        QFETCH(SemanticColors::Role, tint);
        QFETCH(bool, accent);
        QFETCH(QColor, rest);
        QFETCH(QColor, hovered);
        QFETCH(QColor, background);
        FooterButton button;
        // The label is the same for all data rows; only tint and accent vary.
        button.setContent(Symbols::Symbol::ChartBarFill, "Dashboard", tint, accent);
        button.resize(80, button.sizeHint().height());
        button.show();
        QCOMPARE(button.foregroundColor(), rest);
        QCOMPARE(button.backgroundColor().alpha(), 0);
        QCOMPARE(button.iconScale(), 1.0);
        const QImage restImage = button.grab().toImage();

        hover(&button, true);
        // The scale serves as the end mark of the animation; both colours are read right after it.
        QTRY_COMPARE(button.iconScale(), 1.12);
        QCOMPARE(button.foregroundColor(), hovered);
        QCOMPARE(button.backgroundColor(), background);
        // The background is painted inside the button, inset from its edges.
        const QImage image = button.grab().toImage();
        const QPoint edge(2, button.height() / 2);
        // Low in the button, to hit the fill and not the text.
        const QPoint inside(8, button.height() - 6);
        QCOMPARE(image.pixelColor(edge), restImage.pixelColor(edge));
        QVERIFY(image.pixelColor(inside) != restImage.pixelColor(inside));

        hover(&button, false);
        QTRY_COMPARE(button.iconScale(), 1.0);
        QCOMPARE(button.foregroundColor(), rest);
        QCOMPARE(button.backgroundColor().alpha(), 0);
    }

    void closeButtonHover()
    {
        CloseButton button;
        button.show();
        const QPalette& palette = button.palette();
        QCOMPARE(button.glyphColor(), SemanticColors::quaternaryLabel(palette));
        hover(&button, true);
        // The glyph grows and also gets a stronger label colour.
        QTRY_COMPARE(button.glyphScale(), 1.15);
        QCOMPARE(button.glyphColor(), SemanticColors::secondaryLabel(palette));
        hover(&button, false);
        QTRY_COMPARE(button.glyphScale(), 1.0);
    }

    // Without an icon a row shows a plain faint square; with one, the icon
    // clipped to rounded corners.
    void rowIconPainting()
    {
        QWidget host;
        host.setAutoFillBackground(true);
        auto* row = new AppRow(&host);
        host.resize(220, 30);
        // No layout here, so the row is sized by hand to fill the host.
        row->resize(220, 30);
        host.show();
        const QColor background = host.palette().color(QPalette::Window);

        row->setUsage(AppUsageSummary("x", "X", 5), QIcon());
        QImage image = host.grab().toImage();
        // Halfway down the 30 px row, within the icon's square: 236 × 0.9 = 212.4, stored as 212.
        const QColor square = image.pixelColor(18, 15);
        QCOMPARE(square.rgb(), QColor(212, 212, 212).rgb());      // black at 0.1 over 236
        QCOMPARE(image.pixelColor(8, 5).rgb(), background.rgb()); // rounded corner

        row->setUsage(AppUsageSummary("x", "X", 5), solidIcon(Qt::red));
        image = host.grab().toImage();
        QCOMPARE(image.pixelColor(18, 15).rgb(), QColor(Qt::red).rgb());
        // The same corner point again: an unclipped icon would turn it red.
        QCOMPARE(image.pixelColor(8, 5).rgb(), background.rgb());
    }
};

// Supplies main() with the application object that widgets need; the moc file is included because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDetailParts)
#include "tst_detail_parts.moc"
