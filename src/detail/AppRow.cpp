/*
 * Paints a list row by hand: icon at the left, total at the right, and the name in the width left
 * between them. New data is compared with what is shown, stored, and followed by a repaint
 * request; the paint then reads the stored texts and the hover progress. The rounded icon is
 * rendered during painting and kept until the icon or the pixel ratio changes.
 */
#include "detail/AppRow.h"

#include "detail/AppIcon.h"
#include "detail/DetailStyle.h"
#include "support/Colors.h"
#include "support/SemanticColors.h"
#include "support/text/TimeFormatter.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int paddingX = 8;
constexpr int paddingY = 5;
constexpr int spacing = 8;
constexpr int iconSide = 20;
constexpr qreal cornerRadius = 6;

} // namespace

AppRow::AppRow(QWidget* parent) : QWidget(parent), m_hover(120, this)
{
    setFont(DetailStyle::font(11));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppRow::setUsage(const AppUsageSummary& usage, const QIcon& icon)
{
    const QString durationText = TimeFormatter::compact(usage.totalDuration);
    // The total is compared as formatted text, so seconds that don't alter the text cause no
    // repaint.
    const bool changed = usage.bundleID != m_bundleID || usage.appName != m_appName ||
                         durationText != m_durationText || icon.cacheKey() != m_icon.cacheKey();
    if (!changed)
        return;
    // Must run before m_icon is overwritten below, while the old key can still be compared.
    if (icon.cacheKey() != m_icon.cacheKey())
        m_iconPixmap = QPixmap();
    m_bundleID = usage.bundleID;
    m_appName = usage.appName;
    m_durationText = durationText;
    m_icon = icon;
    update();
}

QColor AppRow::backgroundColor() const
{
    const QColor hovered = SemanticColors::withOpacity(SemanticColors::label(palette()), 0.05);
    // The resting colour is the hover colour at alpha 0, not plain transparent black, so the blend
    // changes the opacity without darkening the tint on the way.
    QColor rest = hovered;
    rest.setAlpha(0);
    return DetailStyle::blend(rest, hovered, m_hover.progress());
}

QColor AppRow::durationColor() const
{
    return DetailStyle::blend(SemanticColors::secondaryLabel(palette()),
                              SemanticColors::color(SemanticColors::Role::Pulse, palette()),
                              m_hover.progress());
}

QSize AppRow::sizeHint() const
{
    return QSize(200, iconSide + 2 * paddingY);
}

QSize AppRow::minimumSizeHint() const
{
    return QSize(2 * paddingX + iconSide, iconSide + 2 * paddingY);
}

QRectF AppRow::nameRect() const
{
    const QFontMetricsF durationMetrics(DetailStyle::monoFont(10));
    const qreal left = paddingX + iconSide + spacing;
    // At width 200 with a total 40 wide, the name runs from 36 to 144, which is 108 px. In a very
    // narrow row the right edge falls left of the start, and the width is held at 0.
    const qreal right =
        width() - paddingX - durationMetrics.horizontalAdvance(m_durationText) - spacing;
    return QRectF(left, 0, qMax<qreal>(0, right - left), height());
}

QString AppRow::displayedName() const
{
    return QFontMetricsF(font()).elidedText(m_appName, Qt::ElideRight, nameRect().width());
}

const QPixmap& AppRow::iconPixmap()
{
    const qreal dpr = devicePixelRatioF();
    // Rendered on demand, because the pixel ratio is that of the screen the row is on at paint
    // time.
    if (m_iconPixmap.isNull() || !qFuzzyCompare(m_iconPixmap.devicePixelRatio(), dpr))
        m_iconPixmap = AppIcon::rounded(m_icon, iconSide, dpr);
    return m_iconPixmap;
}

void AppRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = backgroundColor();
    if (background.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, background);
    }

    const QRectF iconBox(paddingX, (height() - iconSide) / 2.0, iconSide, iconSide);
    if (m_icon.isNull())
        AppIcon::paintPlaceholder(painter, iconBox, palette(), false);
    else
        painter.drawPixmap(iconBox.topLeft(), iconPixmap());

    painter.setFont(font());
    painter.setPen(SemanticColors::label(palette()));
    painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     displayedName());

    // This must stay the font nameRect() measures with, or the name could run into the total.
    painter.setFont(DetailStyle::monoFont(10));
    painter.setPen(durationColor());
    painter.drawText(QRectF(0, 0, width() - paddingX, height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_durationText);
}
