#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// A square icon of one colour, large enough for every size a view draws, so
// a test can tell by colour which icon a view picked.
inline QIcon solidIcon(const QColor& colour)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(colour);
    return QIcon(pixmap);
}
