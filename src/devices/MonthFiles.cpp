#include "devices/MonthFiles.h"

#include <cstdio>

namespace MonthFiles {

namespace {

constexpr const char* prefix = "sessions-";
constexpr const char* suffix = ".db";

bool isDigits(const std::string& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

bool isMonth(const std::string& month)
{
    if (month.size() != 7 || month[4] != '-' || !isDigits(month, 0, 4) || !isDigits(month, 5, 2))
        return false;
    const int number = std::stoi(month.substr(5, 2));
    return number >= 1 && number <= 12;
}

} // namespace

std::string fileName(const std::string& month)
{
    return prefix + month + suffix;
}

std::optional<std::string> monthOf(const std::string& name)
{
    const std::string start(prefix);
    const std::string end(suffix);
    if (name.size() != start.size() + 7 + end.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return std::nullopt;
    const std::string month = name.substr(start.size(), 7);
    if (!isMonth(month))
        return std::nullopt;
    return month;
}

std::string monthStart(const std::string& month)
{
    return month + "-01 00:00:00.000";
}

std::string nextMonthStart(const std::string& month)
{
    int year = std::stoi(month.substr(0, 4));
    int number = std::stoi(month.substr(5, 2)) + 1;
    if (number > 12) {
        number = 1;
        ++year;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-01 00:00:00.000", year, number);
    return text;
}

std::string monthOfTime(const std::string& storedTime)
{
    return storedTime.substr(0, 7);
}

} // namespace MonthFiles
