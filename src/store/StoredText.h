#pragma once

#include <QString>

// Text that reaches the file and the screen from other programs.
namespace StoredText {

// The name with every control character (C0, DEL and C1) replaced by U+FFFD,
// so that reading the file in a terminal cannot run escape sequences and a
// view never draws a line break out of a window class. Everything else,
// emoji and right-to-left text included, stays as it is.
QString cleanName(const QString& name);

} // namespace StoredText
