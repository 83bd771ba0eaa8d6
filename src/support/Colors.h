#pragma once

#include <QColor>
#include <QPalette>
#include <QStringView>

namespace Colors {

// Parses colour text such as "#FFCC00", "FC0" or "#80FF0000" (alpha first).
// Non-alphanumeric characters are trimmed from both ends; a length other than
// 3, 6 or 8 characters gives opaque gold, and unreadable digits read as 0.
QColor fromHex(QStringView text);

// The accent yellow, "#FFCC00".
const QColor& pulse();

// The panel background: a near-black for a dark palette, the palette's own
// window colour for a light one.
QColor adaptiveBackground(const QPalette& palette);

// Whether a palette is a dark appearance, judged by its window colour.
bool isDark(const QPalette& palette);

} // namespace Colors
