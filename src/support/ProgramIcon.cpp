#include "support/ProgramIcon.h"

#include "support/Colors.h"
#include "support/Unpainted.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Mirrors data/com.chronvel.Chronvel.svg on a 128-unit canvas.
QPixmap draw(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    p.setPen(Qt::NoPen);

    QRadialGradient glow(64, 64, 62);
    QColor yellow = Colors::fromHex(u"#FFCC00");
    QColor faint = yellow;
    faint.setAlphaF(0.35f);
    QColor clear = yellow;
    clear.setAlphaF(0);
    glow.setColorAt(0.7, faint);
    glow.setColorAt(1.0, clear);
    p.setBrush(glow);
    p.drawEllipse(QPointF(64, 64), 62, 62);

    QColor ring = yellow;
    ring.setAlphaF(0.55f);
    p.setPen(QPen(ring, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(64, 64), 52, 52);
    p.setPen(Qt::NoPen);

    QLinearGradient ball(20, 20, 108, 108);
    ball.setColorAt(0, Colors::fromHex(u"#FFE033"));
    ball.setColorAt(0.5, yellow);
    ball.setColorAt(1, Colors::fromHex(u"#FF9F00"));
    p.setBrush(ball);
    p.drawEllipse(QPointF(64, 64), 44, 44);
    QRadialGradient shine(47, 40, 55);
    shine.setColorAt(0, QColor(255, 255, 255, 115));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QPointF(64, 64), 44, 44);

    QPainterPath hands;
    hands.moveTo(64, 36);
    hands.lineTo(64, 64);
    hands.lineTo(82, 74);
    p.setPen(QPen(QColor(0, 0, 0, 179), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hands);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 179));
    p.drawEllipse(QPointF(64, 64), 5, 5);
    return pixmap;
}

} // namespace

// Qt converts every size of the window icon into _NET_WM_ICON for every
// native window it makes; sizes past 64 px cost start-up time and memory in
// each of them, and no panel or switcher here asks for more. The desktop
// takes larger pictures from the installed SVG. Drawn once.
QIcon ProgramIcon::icon()
{
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 32, 64})
            made.addPixmap(Unpainted::copy(draw(size)));
        return made;
    }();
    return icon;
}
