#pragma once

#include "limits/LimitEvent.h"

#include <QString>

class Categories;

// What the views and the notifications say about a limit, in English or
// Chinese. Durations take the views' compact form ("1h 5m", "12m", "40s").
namespace LimitTexts {

// "12m left" / "over by 5m"; Chinese "还剩 12m" / "超出 5m".
QString timeLeft(double secondsLeft, bool chinese);

struct Notice {
    QString summary;
    QString body;
};

// The notification for a crossed threshold, naming the application or the
// category (by its name in that language).
Notice notice(const LimitEvent& event, const Categories& categories, bool chinese);

} // namespace LimitTexts
