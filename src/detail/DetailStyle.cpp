/*
 * Supplies the panel's shared look as free functions without state, each returning a new value.
 */
#include "detail/DetailStyle.h"

#include "support/Colors.h"
#include "support/SemanticColors.h"

#include <QFontDatabase>
#include <QGuiApplication>

QFont DetailStyle::font(int pixelSize, QFont::Weight weight)
{
    // Starts from the application font, so the family follows the user's settings.
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont DetailStyle::monoFont(int pixelSize)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixelSize);
    return f;
}

QEasingCurve DetailStyle::easeInOut()
{
    // The usual ease-in-out timing: a cubic Bezier with control points
    // (0.42, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The third point is the segment's end; an easing curve has to finish at (1, 1).
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QColor DetailStyle::blend(const QColor& from, const QColor& to, qreal t)
{
    // Progress outside 0 to 1 is clamped, and the ends return the exact input colours.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    // For example, alpha 0 to 0.05 at t = 0.5 gives 0.025.
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}
