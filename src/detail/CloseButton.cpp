/*
 * Draws a symbol button whose colour and size both follow one hover progress value, read afresh at
 * each paint. The widget itself keeps its size, so hovering never shifts the layout around it.
 */
#include "detail/CloseButton.h"

#include "detail/DetailStyle.h"
#include "support/SemanticColors.h"

#include <QPainter>

namespace {

constexpr qreal hoverScale = 1.15;
// Room for the grown glyph, so that it is never clipped.
constexpr int side = 18;

} // namespace

CloseButton::CloseButton(QWidget* parent) : QAbstractButton(parent), m_hover(120, this)
{
    // A click doesn't take the keyboard focus from another widget.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
}

QColor CloseButton::glyphColor() const
{
    return DetailStyle::blend(SemanticColors::quaternaryLabel(palette()),
                              SemanticColors::secondaryLabel(palette()), m_hover.progress());
}

qreal CloseButton::glyphScale() const
{
    return 1.0 + (hoverScale - 1.0) * m_hover.progress();
}

QSize CloseButton::sizeHint() const
{
    return QSize(side, side);
}

void CloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal glyph = glyphSide * glyphScale();
    // Placed from the centre so that growth is even on each side: 15 px at rest, 17.25 at full
    // hover, within the 18 px widget.
    const QRectF box(width() / 2.0 - glyph / 2, height() / 2.0 - glyph / 2, glyph, glyph);
    Symbols::paint(painter, symbol(), box, glyphColor());
}
