#pragma once

#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;
class Workspace;

// Finding and drawing an application's icon in the detail panel.
namespace AppIcon {

// For each identity among the running applications, the icon of the first
// application that has it (null when that one has no icon): one walk of the
// running applications serves a whole list.
QHash<QString, QIcon> runningIcons(const Workspace& workspace);

// The icon scaled to fit a side x side square, aspect ratio kept, and clipped
// to a rounded square with corners of side x 0.22.
QPixmap rounded(const QIcon& icon, int side, qreal devicePixelRatio);

// The stand-in when there is no icon: a faint rounded square, with the
// application glyph on it when withGlyph is set.
void paintPlaceholder(QPainter& painter, const QRectF& box, const QPalette& palette,
                      bool withGlyph);

} // namespace AppIcon
