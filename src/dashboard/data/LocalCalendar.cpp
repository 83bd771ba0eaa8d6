#include "dashboard/data/LocalCalendar.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

using namespace std::chrono;

namespace {

// The zone is re-read once per request (followZone), not here: a page asks
// for thousands of local times, and each re-read looks at /etc/localtime.
std::tm localParts(TimePoint instant)
{
    const std::time_t t = system_clock::to_time_t(floor<seconds>(instant));
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

} // namespace

TimePoint LocalCalendar::midnight(QDate date)
{
    // Local noon exists on every day, also where the clocks jump at midnight;
    // the helper the tray uses then walks back to the start of that day.
    std::tm noon{};
    noon.tm_year = date.year() - 1900;
    noon.tm_mon = date.month() - 1;
    noon.tm_mday = date.day();
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    tzset();
    return StoredTime::startOfDay(system_clock::from_time_t(mktime(&noon)));
}

QDate LocalCalendar::dateOf(TimePoint instant)
{
    const std::tm local = localParts(instant);
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

long LocalCalendar::utcOffset(TimePoint instant)
{
    return localParts(instant).tm_gmtoff;
}

std::string LocalCalendar::isoLocal(TimePoint instant)
{
    const std::tm local = localParts(instant);
    const auto ms = floor<milliseconds>(instant).time_since_epoch().count();
    const long offset = local.tm_gmtoff;
    const long absolute = offset < 0 ? -offset : offset;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, int(((ms % 1000) + 1000) % 1000),
                  offset < 0 ? '-' : '+', absolute / 3600, (absolute / 60) % 60);
    return text;
}

std::string LocalCalendar::clockText(TimePoint instant)
{
    const std::tm local = localParts(instant);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string LocalCalendar::zoneKey()
{
    const char* tz = std::getenv("TZ");
    std::string key = tz ? std::string("TZ=") + tz : std::string("-");
    struct stat info {};
    if (!tz && stat("/etc/localtime", &info) == 0)
        key += std::to_string(info.st_mtim.tv_sec) + ":" + std::to_string(info.st_ino);
    return key;
}

void LocalCalendar::followZone()
{
    tzset();
}
