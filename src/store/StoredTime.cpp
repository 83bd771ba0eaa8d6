/*
 * Converts instants to and from fixed-width UTC text and finds local midnight. formatTo does the
 * writing and format only wraps its buffer in a QString, so both give the same digits. parse
 * checks the shape before it reads a number, then the ranges. startOfDay alone depends on the
 * local time zone.
 */
#include "store/StoredTime.h"

#include <ctime>

using namespace std::chrono;

void StoredTime::formatTo(TimePoint instant, char (&out)[24])
{
    const auto ms = floor<milliseconds>(instant).time_since_epoch().count();
    auto seconds = static_cast<std::time_t>(ms / 1000);
    long millis = static_cast<long>(ms % 1000);
    // Division truncates towards zero, so an instant before 1970 leaves a negative remainder: -1
    // ms splits into 0 s and -1 ms, which becomes -1 s and 999 ms, written as 1969-12-31
    // 23:59:59.999.
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    // Digits written by hand: no locale, no allocation.
    auto put = [&out](int at, long value, int width) {
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            out[i] = char('0' + value % 10);
    };
    const char* pattern = "0000-00-00 00:00:00.000";
    // The 24th character copied is the pattern's own terminating NUL.
    for (int i = 0; i < 24; ++i)
        out[i] = pattern[i];
    put(0, (tm.tm_year + 1900L) % 10000, 4);
    put(5, tm.tm_mon + 1, 2);
    put(8, tm.tm_mday, 2);
    put(11, tm.tm_hour, 2);
    put(14, tm.tm_min, 2);
    put(17, tm.tm_sec, 2);
    put(20, millis, 3);
}

QString StoredTime::format(TimePoint instant)
{
    char text[24];
    formatTo(instant, text);
    return QString::fromLatin1(text, 23);
}

std::optional<TimePoint> StoredTime::parse(QStringView text)
{
    // Positions of the digits in "yyyy-MM-dd HH:mm:ss.SSS".
    if (text.size() != 23)
        return std::nullopt;
    const char* pattern = "dddd-dd-dd dd:dd:dd.ddd";
    for (int i = 0; i < 23; ++i) {
        const char16_t c = text[i].unicode();
        if (pattern[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(pattern[i]))
            return std::nullopt;
    }
    auto number = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + (text[i].unicode() - u'0');
        return v;
    };
    const year_month_day date{year{number(0, 4)}, month{unsigned(number(5, 2))},
                              day{unsigned(number(8, 2))}};
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // ok() refuses days the month lacks, such as 30 February.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return sys_days{date} + hours{hour} + minutes{minute} + std::chrono::seconds{second} +
           milliseconds{number(20, 3)};
}

TimePoint StoredTime::startOfDay(TimePoint now)
{
    tzset();
    const std::time_t t = system_clock::to_time_t(floor<std::chrono::seconds>(now));
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Makes mktime decide whether summer time held at midnight; on a day the clocks change, the
    // flag left from `now` could be an hour off.
    local.tm_isdst = -1;
    return system_clock::from_time_t(mktime(&local));
}
