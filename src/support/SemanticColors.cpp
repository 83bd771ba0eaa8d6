#include "support/SemanticColors.h"

#include "support/Colors.h"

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

} // namespace

QColor SemanticColors::color(Role role, const QPalette& palette)
{
    if (role == Role::Pulse)
        return Colors::pulse();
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

QColor SemanticColors::withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
