/*
 * Paints a small round light whose state decides both its colour and whether it glows. setLight()
 * stores the state and asks for a repaint; paintEvent() then derives the colours from the state
 * and the current palette, drawing the glow first and the dot over it.
 */
#include "detail/StatusDot.h"

#include "support/SemanticColors.h"

#include <QPainter>
#include <QRadialGradient>

StatusDot::StatusDot(QWidget* parent) : QWidget(parent)
{
    // 7 + 2 * 4 = 15 on each side, so the glow ends at the widget's edge and is not clipped.
    setFixedSize(diameter + 2 * glowMargin, diameter + 2 * glowMargin);
    // Clicks and drags on the light reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusDot::setLight(Light light)
{
    if (light == m_light)
        return;
    m_light = light;
    update();
}

QColor StatusDot::dotColor() const
{
    switch (m_light) {
    case Light::Live:
        return SemanticColors::systemGreen(palette());
    case Light::Problem:
        return SemanticColors::systemRed(palette());
    case Light::Off:
        break;
    }
    return SemanticColors::systemGray(palette());
}

QColor StatusDot::glowColor() const
{
    if (m_light == Light::Off)
        return Qt::transparent;
    // Derived from the dot's colour, so the two cannot disagree.
    return SemanticColors::withOpacity(dotColor(), 0.6);
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal radius = diameter / 2.0;

    const QColor glow = glowColor();
    if (glow.alpha() > 0) {
        // A blurred copy of the dot, approximated by a radial falloff that
        // reaches nothing at the blur radius beyond the dot's edge.
        QRadialGradient gradient(centre, radius + glowMargin);
        // The same colour at zero alpha: only the opacity falls off, not the hue.
        QColor edge = glow;
        edge.setAlpha(0);
        gradient.setColorAt(0.0, glow);
        // Full strength up to the dot's edge, at 3.5 / 7.5 or about 0.47 of the way out; the fade
        // takes up the rest.
        gradient.setColorAt(radius / (radius + glowMargin), glow);
        gradient.setColorAt(1.0, edge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius + glowMargin, radius + glowMargin);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(centre, radius, radius);
}
