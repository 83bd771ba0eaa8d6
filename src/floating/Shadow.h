#pragma once

#include <QColor>
#include <QImage>

// Soft shadows and glows: the orb's layers, the detail panel's shadow.
namespace Shadow {

// The shadow that `image` casts: its alpha channel blurred with a Gaussian of
// standard deviation `sigma` (in the image's device pixels), filled with
// `color` at `opacity`. The result has the image's size and device pixel
// ratio; what spreads past the image's border is lost, so leave a margin.
QImage cast(const QImage& image, const QColor& color, qreal opacity, qreal sigma);

} // namespace Shadow
