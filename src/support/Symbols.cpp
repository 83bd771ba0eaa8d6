#include "support/Symbols.h"

#include <QPainter>

namespace {

constexpr qreal box = 24.0;

// A stopwatch: a ring with a crown on top, a side button and one hand.
QPainterPath timer()
{
    QPainterPath p;
    p.setFillRule(Qt::OddEvenFill);
    const QPointF centre(12, 13.5);
    p.addEllipse(centre, 9, 9);
    p.addEllipse(centre, 7, 7);
    QPainterPath solid;
    solid.addRoundedRect(QRectF(9.5, 1.5, 5, 2.2), 0.8, 0.8); // crown
    solid.addRect(QRectF(11.1, 3.5, 1.8, 1.6));               // stem
    QPainterPath hand;
    hand.addRoundedRect(QRectF(11.1, 7.5, 1.8, 7.0), 0.9, 0.9);
    solid = solid.united(hand);
    solid.addEllipse(centre, 1.6, 1.6);
    QPainterPath button;
    button.addRoundedRect(QRectF(0, 0, 3.2, 1.8), 0.8, 0.8);
    QTransform t;
    t.translate(18.2, 4.6);
    t.rotate(45);
    solid = solid.united(t.map(button));
    return p.united(solid);
}

} // namespace

QPainterPath Symbols::path(Symbol symbol)
{
    switch (symbol) {
    case Symbol::Timer:
        return timer();
    default:
        return {};
    }
}

void Symbols::paint(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& color)
{
    const qreal side = qMin(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / box, side / box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path(symbol));
    painter.restore();
}

QPixmap Symbols::pixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, symbol, QRectF(0, 0, size, size), color);
    return pixmap;
}

QIcon Symbols::icon(Symbol symbol, const QColor& color)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(pixmap(symbol, size, color));
    return icon;
}
