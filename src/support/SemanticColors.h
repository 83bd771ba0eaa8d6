#pragma once

#include <QColor>
#include <QPalette>

// The desktop's named foreground colours (primary, secondary, tertiary and
// quaternary text, separators) and the system green and grey, for the light
// or dark appearance of a palette. Every view takes these colours from here,
// so the two appearances are defined in one place.
namespace SemanticColors {

enum class Role {
    Label,
    SecondaryLabel,
    TertiaryLabel,
    QuaternaryLabel,
    Separator,
    Pulse, // the accent as text
};

// The contrast ratio text needs against its background (WCAG AA).
constexpr qreal textContrast = 4.5;
// The contrast ratio of two colours, 1 to 21, by relative luminance.
qreal contrast(const QColor& a, const QColor& b);

// The colour of a role in the appearance of the palette (judged by its window
// colour): black with a role-specific opacity on a light palette, white on a
// dark one. The accent is Colors::pulse() on a dark palette; on a light one
// it is the same hue darkened until text in it reaches textContrast on the
// panel's background. Fills and glows keep Colors::pulse() in both.
QColor color(Role role, const QPalette& palette);

inline QColor label(const QPalette& palette)
{
    return color(Role::Label, palette);
}
inline QColor secondaryLabel(const QPalette& palette)
{
    return color(Role::SecondaryLabel, palette);
}
inline QColor tertiaryLabel(const QPalette& palette)
{
    return color(Role::TertiaryLabel, palette);
}
inline QColor quaternaryLabel(const QPalette& palette)
{
    return color(Role::QuaternaryLabel, palette);
}
inline QColor separator(const QPalette& palette)
{
    return color(Role::Separator, palette);
}

// Opaque accent colours that differ slightly between the appearances.
QColor systemGreen(const QPalette& palette);
QColor systemGray(const QPalette& palette);
QColor systemRed(const QPalette& palette);

// c with its alpha multiplied by opacity.
QColor withOpacity(QColor c, qreal opacity);

} // namespace SemanticColors
