#pragma once

#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Finding and drawing an application's icon in the detail panel.
namespace AppIcon {

// The icon scaled to fit a side x side square, aspect ratio kept, and clipped
// to a rounded square with corners of side x 0.22.
QPixmap rounded(const QIcon& icon, int side, qreal devicePixelRatio);

// The stand-in when there is no icon: a faint rounded square, with the
// application glyph on it when withGlyph is set.
void paintPlaceholder(QPainter& painter, const QRectF& box, const QPalette& palette,
                      bool withGlyph);

} // namespace AppIcon
