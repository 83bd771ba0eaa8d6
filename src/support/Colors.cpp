/*
 * Turns colour text into a QColor and picks colours to suit a palette. fromHex trims both ends,
 * reads the rest as one number and lets the character count decide how its bits are split. pulse
 * goes through the same parser, and adaptiveBackground asks isDark which background applies.
 */
#include "support/Colors.h"

#include <QTextBoundaryFinder>
#include <cstdint>

namespace {

bool isAlphanumeric(QChar c)
{
    // Combining marks count too, so trimming does not strip an accent from its letter.
    return c.isLetterOrNumber() || c.isMark();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads hexadecimal digits from the start (an optional 0x prefix included);
// saturates on overflow. No digits give 0.
std::uint64_t scanHex(QStringView text)
{
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') &&
        hexDigit(text[2]) >= 0)
        text = text.mid(2);
    std::uint64_t value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        // Here the top four bits are in use and the next shift would lose them.
        if (value > (UINT64_MAX >> 4))
            return UINT64_MAX;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

// Characters as a reader counts them: grapheme clusters, not UTF-16 units.
qsizetype characterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    // The finder starts at position 0, so each boundary it reaches closes one cluster; empty text
    // gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

QColor Colors::fromHex(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isAlphanumeric(text[begin]))
        ++begin;
    // Bounded by begin, so text of punctuation alone becomes empty, counts 0 characters and takes
    // the default colour.
    while (end > begin && !isAlphanumeric(text[end - 1]))
        --end;
    const QStringView trimmed = text.sliced(begin, end - begin);

    const std::uint64_t v = scanHex(trimmed);
    int r = 255, g = 215, b = 0, a = 255;
    switch (characterCount(trimmed)) {
    case 3:
        // Multiplying by 17 repeats the digit, as 0xC * 17 = 204 = 0xCC; "FC0" thus gives 255,
        // 204, 0, the same as "FFCC00".
        r = int((v >> 8) & 0xF) * 17;
        g = int((v >> 4) & 0xF) * 17;
        b = int(v & 0xF) * 17;
        break;
    case 6:
        r = int((v >> 16) & 0xFF);
        g = int((v >> 8) & 0xFF);
        b = int(v & 0xFF);
        break;
    case 8:
        r = int((v >> 16) & 0xFF);
        g = int((v >> 8) & 0xFF);
        b = int(v & 0xFF);
        // Alpha is the highest byte: "80FF0000" gives alpha 128 and red 255.
        a = int((v >> 24) & 0xFF);
        break;
    default:
        break;
    }
    return QColor(r, g, b, a);
}

const QColor& Colors::pulse()
{
    // Parsed once, on the first call; the static keeps the returned reference valid afterwards.
    static const QColor color = fromHex(u"#FFCC00");
    return color;
}

bool Colors::isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so the split is at the middle: 127 is dark, 128 is light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor Colors::adaptiveBackground(const QPalette& palette)
{
    if (isDark(palette))
        return QColor::fromRgbF(0.078f, 0.078f, 0.086f, 1.0f);
    return palette.color(QPalette::Window);
}
