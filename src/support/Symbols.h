#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

class QPainter;

// The program's own vector glyphs, drawn with QPainterPath: tintable and
// crisp at any size and device pixel ratio.
namespace Symbols {

enum class Symbol {
    Timer,           // tray icon
    BoltFill,        // orb, when the application has no icon
    XmarkCircleFill, // detail panel close button
    AppFill,         // placeholder application icon
    Application,     // an application we know no icon for: a window
    PauseFill,
    PlayFill,
    ChartBarFill,
    Power,
};

// The glyph's outline in a 24 x 24 box, filled with the odd-even or winding
// rule as the path says.
QPainterPath path(Symbol symbol);

// Fills the glyph into box (kept square and centred) in one colour.
void paint(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color);

// The glyph at size x size logical pixels for the given device pixel ratio.
QPixmap pixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// An icon with the glyph at the usual small sizes.
QIcon icon(Symbol symbol, const QColor& color);

} // namespace Symbols
