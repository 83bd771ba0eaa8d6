/*
 * Paints a button as a symbol above a small label, over a rounded background that fades in.
 * Content arrives in one call, which does nothing when all of it is unchanged. Colours and icon
 * size are computed from the hover progress at each paint, so no animated value is stored here.
 * The size hint and the painting share the same constants and have to be changed together.
 */
#include "detail/FooterButton.h"

#include "support/Colors.h"
#include "support/SemanticColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int iconSide = 12;
constexpr int spacing = 3;
constexpr int paddingY = 9;
constexpr qreal insetX = 5;
constexpr qreal insetY = 3;
constexpr qreal cornerRadius = 6;
constexpr qreal hoverScale = 1.12;

} // namespace

FooterButton::FooterButton(QWidget* parent) : QAbstractButton(parent), m_hover(130, this)
{
    setFont(DetailStyle::font(9, QFont::Medium));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FooterButton::setContent(Symbols::Symbol symbol, const QString& label,
                              SemanticColors::Role tint, bool accent)
{
    if (symbol == m_symbol && label == text() && tint == m_tint && accent == m_accent)
        return;
    // Stored before setText(), so that a repaint it causes finds the new symbol and colours.
    m_symbol = symbol;
    m_tint = tint;
    m_accent = accent;
    if (label != text())
        setText(label); // repaints and updates the geometry
    else
        update();
}

QColor FooterButton::foregroundColor() const
{
    const QColor hovered = m_accent ? SemanticColors::color(SemanticColors::Role::Pulse, palette())
                                    : SemanticColors::label(palette());
    return DetailStyle::blend(tintColor(), hovered, m_hover.progress());
}

QColor FooterButton::backgroundColor() const
{
    const QColor hovered =
        m_accent ? SemanticColors::withOpacity(Colors::pulse(), 0.12)
                 : SemanticColors::withOpacity(SemanticColors::label(palette()), 0.07);
    // Same tint at alpha 0, so that hovering fades the opacity and leaves the hue alone.
    QColor rest = hovered;
    rest.setAlpha(0);
    return DetailStyle::blend(rest, hovered, m_hover.progress());
}

qreal FooterButton::iconScale() const
{
    return 1.0 + (hoverScale - 1.0) * m_hover.progress();
}

QSize FooterButton::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // A label 30 px wide asks for 30 + 10 + 8 = 48 px. With a font height of 11 the button is 9 +
    // 12 + 3 + 11 + 9 = 44 px tall.
    return QSize(qMax(iconSide, textWidth) + 2 * int(insetX) + 8,
                 paddingY + iconSide + spacing + fontMetrics().height() + paddingY);
}

QSize FooterButton::minimumSizeHint() const
{
    // May be narrower than the label, which the paint then elides; the height stays that of the
    // full hint.
    return QSize(iconSide + 2 * int(insetX), sizeHint().height());
}

void FooterButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor background = backgroundColor();
    if (background.alpha() > 0) {
        QPainterPath shape;
        // The inset leaves a gap between the backgrounds of neighbouring buttons.
        shape.addRoundedRect(QRectF(rect()).adjusted(insetX, insetY, -insetX, -insetY),
                             cornerRadius, cornerRadius);
        painter.fillPath(shape, background);
    }

    const QColor foreground = foregroundColor();
    const qreal side = iconSide * iconScale();
    // The centre comes from the resting size, y = 9 + 6 = 15, so the icon grows in place from 12
    // to 13.44 px.
    const QPointF iconCentre(width() / 2.0, paddingY + iconSide / 2.0);
    Symbols::paint(painter, m_symbol,
                   QRectF(iconCentre.x() - side / 2, iconCentre.y() - side / 2, side, side),
                   foreground);

    painter.setPen(foreground);
    // Also placed by the resting icon size, which keeps the label still while the icon grows.
    const QRectF textBox(0, paddingY + iconSide + spacing, width(), fontMetrics().height());
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}
