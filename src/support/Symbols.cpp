#include "support/Symbols.h"

#include "support/Unpainted.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace {

constexpr qreal box = 24.0;

// Rounds the corners of a filled outline by growing it with a round-joined
// stroke of the given width.
QPainterPath softened(const QPainterPath& outline, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return outline.united(stroker.createStroke(outline)).simplified();
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    p.closeSubpath();
    return p;
}

QPainterPath bar(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

// A stopwatch: a ring with a crown on top, a side button and one hand.
QPainterPath timer()
{
    QPainterPath p;
    p.setFillRule(Qt::OddEvenFill);
    const QPointF centre(12, 13.5);
    p.addEllipse(centre, 9, 9);
    p.addEllipse(centre, 7, 7);
    QPainterPath solid = bar(9.5, 1.5, 5, 2.2, 0.8); // crown
    solid.addRect(QRectF(11.1, 3.5, 1.8, 1.6));      // stem
    solid = solid.united(bar(11.1, 7.5, 1.8, 7.0, 0.9));
    solid.addEllipse(centre, 1.6, 1.6);
    QTransform t;
    t.translate(18.2, 4.6);
    t.rotate(45);
    solid = solid.united(t.map(bar(0, 0, 3.2, 1.8, 0.8)));
    return p.united(solid);
}

// A lightning bolt leaning right: a long upper blade, a step, a short lower one.
QPainterPath bolt()
{
    return softened(
        polygon({{14.6, 1.6}, {4.6, 13.6}, {11.2, 13.6}, {9.4, 22.4}, {19.4, 10.2}, {12.8, 10.2}}),
        1.4);
}

// A filled disc with a cross cut out of it.
QPainterPath xmarkCircle()
{
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10.5, 10.5);
    QPainterPath arm = bar(-5, -1.1, 10, 2.2, 1.1);
    QTransform a;
    a.translate(12, 12);
    a.rotate(45);
    QTransform b;
    b.translate(12, 12);
    b.rotate(-45);
    return disc.subtracted(a.map(arm).united(b.map(arm)));
}

// A rounded square tile standing for an application without an icon.
QPainterPath appTile()
{
    return bar(3, 3, 18, 18, 5);
}

QPainterPath pauseBars()
{
    return bar(5.5, 3.5, 4.6, 17, 1.4).united(bar(13.9, 3.5, 4.6, 17, 1.4));
}

QPainterPath play()
{
    return softened(polygon({{7.2, 4.4}, {19.6, 12}, {7.2, 19.6}}), 2.2);
}

// Three bars rising to the right.
QPainterPath chartBars()
{
    QPainterPath p = bar(3.2, 13.5, 4.6, 7.5, 1.2);
    p = p.united(bar(9.7, 8.5, 4.6, 12.5, 1.2));
    return p.united(bar(16.2, 3, 4.6, 18, 1.2));
}

// A window with a title bar, for an application we know no icon of: a tile
// with the client area cut out below a band at the top.
QPainterPath applicationWindow()
{
    return bar(2.5, 3.5, 19, 17, 3.2).subtracted(bar(5, 8.5, 14, 9.5, 1.2));
}

// An open ring with a stroke through the gap at the top.
QPainterPath power()
{
    QPainterPath arc;
    const QRectF ring(4, 4.8, 16, 16);
    arc.arcMoveTo(ring, 122);
    arc.arcTo(ring, 122, 296);
    arc.moveTo(12, 2.4);
    arc.lineTo(12, 11.4);
    QPainterPathStroker stroker;
    stroker.setWidth(2.4);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(arc).simplified();
}

} // namespace

QPainterPath Symbols::path(Symbol symbol)
{
    switch (symbol) {
    case Symbol::Timer:
        return timer();
    case Symbol::BoltFill:
        return bolt();
    case Symbol::XmarkCircleFill:
        return xmarkCircle();
    case Symbol::AppFill:
        return appTile();
    case Symbol::Application:
        return applicationWindow();
    case Symbol::PauseFill:
        return pauseBars();
    case Symbol::PlayFill:
        return play();
    case Symbol::ChartBarFill:
        return chartBars();
    case Symbol::Power:
        return power();
    }
    return {};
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
    {
        QPainter painter(&pixmap);
        paint(painter, symbol, QRectF(0, 0, size, size), color);
    }
    return Unpainted::copy(pixmap);
}

QIcon Symbols::icon(Symbol symbol, const QColor& color)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(pixmap(symbol, size, color));
    return icon;
}
