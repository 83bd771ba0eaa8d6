/*
 * Widens 23-character time text on the stack for StoredTime::parse; other lengths and failed
 * parses give TimePoint().
 */
#include "dashboard/data/StoredText.h"

#include <algorithm>

TimePoint StoredText::instant(std::string_view storedText)
{
    if (storedText.size() != 23)
        return TimePoint();
    char16_t wide[23];
    std::copy(storedText.begin(), storedText.end(), wide);
    return StoredTime::parse(QStringView(wide, 23)).value_or(TimePoint());
}
