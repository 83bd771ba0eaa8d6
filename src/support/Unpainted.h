#pragma once

#include <QImage>
#include <QPixmap>

// An image that has been painted on keeps its paint engine for as long as
// its pixels live, and the engine keeps the buffers its last paths and
// strokes grew (over 100 kB for a stroked curve). Pictures made once and kept
// (icons, glyphs) are kept as these copies, which hold the same pixels and
// no engine.
namespace Unpainted {

inline QImage copy(const QImage& painted)
{
    return painted.copy();
}

inline QPixmap copy(const QPixmap& painted)
{
    QPixmap pixmap = QPixmap::fromImage(painted.toImage().copy());
    pixmap.setDevicePixelRatio(painted.devicePixelRatio());
    return pixmap;
}

} // namespace Unpainted
