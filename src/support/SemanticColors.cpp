#include "support/SemanticColors.h"

#include "support/Colors.h"

#include <algorithm>
#include <cmath>

namespace {

struct Alphas {
    qreal light;
    qreal dark;
};

// Opacities of the foreground roles; dark text on a light window is a little
// fainter for the secondary role and a little stronger for the tertiary one
// than white text on a dark window, which keeps the contrast even.
Alphas alphas(SemanticColors::Role role)
{
    switch (role) {
    case SemanticColors::Role::Label:
        return {0.85, 0.85};
    case SemanticColors::Role::SecondaryLabel:
        return {0.50, 0.55};
    case SemanticColors::Role::TertiaryLabel:
        return {0.26, 0.25};
    case SemanticColors::Role::QuaternaryLabel:
        return {0.10, 0.10};
    case SemanticColors::Role::Separator:
        return {0.10, 0.10};
    case SemanticColors::Role::Pulse:
        break;
    }
    return {1.0, 1.0};
}

// WCAG's relative luminance and contrast ratio.
qreal luminance(const QColor& c)
{
    const auto linear = [](qreal v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// Aimed above textContrast: the footer lays a faint tint over the
// background, and thin strokes are antialiased to a lighter shade than the
// colour they are drawn in.
constexpr qreal textContrastWithMargin = 5.0;

// The accent's own hue and saturation, as bright as it can be while text in
// it keeps the contrast a reader needs on the background. The yellow itself
// reaches about 1.4:1 on a light window; on a dark one it is kept as it is.
QColor pulseText(const QColor& background)
{
    const QColor pulse = Colors::pulse();
    for (int value = pulse.value(); value > 0; --value) {
        const QColor c = QColor::fromHsv(pulse.hsvHue(), pulse.hsvSaturation(), value);
        if (SemanticColors::contrast(c, background) >= textContrastWithMargin)
            return c;
    }
    return Qt::black;
}

} // namespace

qreal SemanticColors::contrast(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor SemanticColors::color(Role role, const QPalette& palette)
{
    if (role == Role::Pulse)
        return Colors::isDark(palette) ? Colors::pulse()
                                       : pulseText(Colors::adaptiveBackground(palette));
    const bool dark = Colors::isDark(palette);
    const Alphas a = alphas(role);
    QColor c = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    c.setAlphaF(float(dark ? a.dark : a.light));
    return c;
}

QColor SemanticColors::systemGreen(const QPalette& palette)
{
    return Colors::isDark(palette) ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

QColor SemanticColors::systemGray(const QPalette& palette)
{
    return Colors::isDark(palette) ? QColor(152, 152, 157) : QColor(142, 142, 147);
}

QColor SemanticColors::systemRed(const QPalette& palette)
{
    return Colors::isDark(palette) ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor SemanticColors::withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
