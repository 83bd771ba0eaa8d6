#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPalette>

// Fonts, colours and the hover easing shared by the parts of the detail panel.
// Sizes are logical pixels, one per point of the design.
namespace DetailStyle {

// The application font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// The fixed-pitch font at a pixel size, for durations and clocks.
QFont monoFont(int pixelSize);

// The ease-in-out curve of every hover change.
QEasingCurve easeInOut();

// Linear mix of two colours, alpha included: t = 0 gives from, 1 gives to.
QColor blend(const QColor& from, const QColor& to, qreal t);

} // namespace DetailStyle
