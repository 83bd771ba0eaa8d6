/*
 * Replaces one UTF-16 unit at a time, so a name never changes length.
 */
#include "store/StoredText.h"

QString StoredText::cleanName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            c = QChar(QChar::ReplacementCharacter);
    }
    return out;
}
