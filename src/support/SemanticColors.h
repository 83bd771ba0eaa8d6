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
    Pulse, // the accent, the same in both appearances
};

// The colour of a role in the appearance of the palette (judged by its window
// colour): black with a role-specific opacity on a light palette, white on a
// dark one; the accent is Colors::pulse() in both.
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

// c with its alpha multiplied by opacity.
QColor withOpacity(QColor c, qreal opacity);

} // namespace SemanticColors
