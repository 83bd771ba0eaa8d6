/*
 * Turns keys, dates, ranges and counts into page wording in Chinese or English. A Labels object
 * carries two choices, the page language and the locale for application names, both settled when
 * it is made: from L10n, or from an Accept-Language header in forRequest(), which goes back to
 * L10n when the header names neither language. After that the const methods just read the fixed
 * tables here, indexed by key, weekday or month. The date forms build on each other: heading()
 * uses fullDay() for a day, and the English fullDay() extends shortDay().
 */
#include "dashboard/pages/Labels.h"

#include "support/text/L10n.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace {

struct Pair {
    const char* en;
    const char* zh;
};

// Rows stand in the order of Labels::Key, because operator[] uses the key as the index. A new key
// needs its row at the same position. A row too few still compiles and leaves null pointers at the
// end, from which no std::string may be built; a row too many does not compile.
constexpr std::array<Pair, Labels::KeyCount> texts = {{
    {"Chronvel dashboard", "Chronvel 仪表盘"},
    {"Day", "日"},
    {"Week", "周"},
    {"Month", "月"},
    {"Year", "年"},
    {"Previous", "上一个"},
    {"Next", "下一个"},
    {"Today", "今天"},
    {"Show", "显示"},
    {"Date", "日期"},
    {"Total", "总计"},
    {"Sessions", "会话"},
    {"Applications", "应用"},
    {"Application", "应用"},
    {"Time", "时长"},
    {"Share", "占比"},
    {"Total per day", "每日总计"},
    {"Total per month", "每月总计"},
    {"Timeline", "时间线"},
    {"Hour of day", "一天中的时段"},
    {"Hour", "小时"},
    {"Date", "日期"},
    {"Start", "开始"},
    {"End", "结束"},
    {"Duration", "时长"},
    {"Numbers as a table", "数据表"},
    {"No data is recorded yet.", "尚未记录任何数据。"},
    {"Nothing was recorded in this period.", "这段时间没有记录。"},
    {"The data file is not a database. It is left untouched.",
     "数据文件不是数据库，未作任何改动。"},
    {"The data file cannot be read.", "无法读取数据文件。"},
    {"Newest sessions", "最近的会话"},
    {"Export CSV", "导出 CSV"},
    {"JSON summary", "JSON 汇总"},
    {"JSON sessions", "JSON 会话"},
    {"All applications", "全部应用"},
    {"The tracker is writing to the data file: these are the figures read before, and may be "
     "behind. Reload in a moment.",
     "记录器正在写入数据文件：以下是此前读取的数字，可能不是最新的。请稍后刷新。"},
    {"Sessions of the day", "当天的会话"},
}};

// Monday comes first: QDate::dayOfWeek() counts from 1 for Monday to 7 for Sunday, and the index
// is that number less one.
constexpr std::array<const char*, 7> weekdaysEn = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 7> weekdaysZh = {"周一", "周二", "周三", "周四",
                                                   "周五", "周六", "周日"};
constexpr std::array<const char*, 12> monthsEn = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> monthsLongEn = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string number(int value)
{
    return std::to_string(value);
}

// "zh-tw" and "zh-hant-tw" as "zh_TW": the language and the first
// two-letter subtag after it, the region. Without a region a tag is its
// language alone, and Chinese then the Simplified the pages are written in.
std::string localeOfTag(std::string_view tag)
{
    // Expects a lower-case tag, as forRequest() passes it. For "zh-hant-tw" the language is "zh"
    // and "-hant-tw" remains; "hant" is skipped for its length, "tw" fits, and the result is
    // "zh_TW".
    const std::string_view language = tag.substr(0, tag.find('-'));
    tag.remove_prefix(language.size());
    while (!tag.empty()) {
        // What remains starts with a dash on each pass, since the part before was cut up to it.
        // Removing it also shortens the tag when a subtag is empty, as in "zh--tw", so the loop
        // ends.
        tag.remove_prefix(1); // the dash
        const std::string_view subtag = tag.substr(0, tag.find('-'));
        tag.remove_prefix(subtag.size());
        if (subtag.size() == 2 && std::isalpha(static_cast<unsigned char>(subtag[0])) &&
            std::isalpha(static_cast<unsigned char>(subtag[1])))
            return std::string(language) + '_' +
                   char(std::toupper(static_cast<unsigned char>(subtag[0]))) +
                   char(std::toupper(static_cast<unsigned char>(subtag[1])));
    }
    return language == "zh" ? std::string("zh_CN") : std::string(language);
}

} // namespace

Labels::Labels() : m_chinese(L10n::isChinese()), m_namesLocale(L10n::messagesLocale()) {}

Labels Labels::forRequest(std::string_view acceptLanguage)
{
    // "zh-CN,zh;q=0.9,en;q=0.8": the first of the best weight wins.
    double best = 0.0;
    int chosen = -1; // 1 Chinese, 0 English
    std::string chosenTag;
    while (!acceptLanguage.empty()) {
        // Without another comma the item is the rest of the header. Both limits matter: find()
        // then gives npos, and remove_prefix() must not go past the end of the view.
        const std::size_t comma = std::min(acceptLanguage.find(','), acceptLanguage.size());
        std::string_view item = acceptLanguage.substr(0, comma);
        acceptLanguage.remove_prefix(std::min(comma + 1, acceptLanguage.size()));
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        // With no semicolon the whole item is the tag, and the search for "q=" starts at its end,
        // finds nothing and leaves the weight at 1.0.
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        std::string tag(item.substr(0, semicolon));
        std::transform(tag.begin(), tag.end(), tag.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        double weight = 1.0;
        const std::size_t q = item.find("q=", semicolon);
        if (q != std::string_view::npos)
            weight = std::atof(std::string(item.substr(q + 2)).c_str());
        const bool chinese = tag == "zh" || tag.rfind("zh-", 0) == 0;
        const bool english = tag == "en" || tag.rfind("en-", 0) == 0;
        // Strictly greater, so the earlier of two equal weights stays, and a weight of 0, or one
        // that atof() cannot read, is not chosen. In the example above "zh-cn" takes 1.0, and
        // neither 0.9 nor 0.8 replaces it.
        if ((chinese || english) && weight > best) {
            best = weight;
            chosen = chinese ? 1 : 0;
            chosenTag = tag;
        }
    }
    if (chosen < 0)
        return Labels();
    Labels labels(chosen == 1);
    // The constructor set only "zh_CN" or "en"; the tag adds the region, so "en-gb" names
    // applications in "en_GB" while the page words stay English.
    labels.m_namesLocale = localeOfTag(chosenTag);
    return labels;
}

std::string Labels::operator[](Key key) const
{
    const Pair& pair = texts[std::size_t(key)];
    return m_chinese ? pair.zh : pair.en;
}

std::string Labels::rangeName(DateRange::Kind kind) const
{
    // Indexed by the value of the kind, so this order has to follow that of DateRange::Kind.
    static constexpr std::array<Key, 4> keys = {Day, Week, Month, Year};
    return (*this)[keys[std::size_t(kind)]];
}

std::string Labels::shortDay(QDate day) const
{
    // Needs a valid date: QDate gives 0 as the weekday of an invalid one, which is no index into
    // the tables.
    const std::size_t weekday = std::size_t(day.dayOfWeek() - 1);
    if (m_chinese)
        return number(day.day()) + "日 " + weekdaysZh[weekday];
    return std::string(weekdaysEn[weekday]) + " " + number(day.day());
}

std::string Labels::monthName(int month) const
{
    if (m_chinese)
        return number(month) + "月";
    return monthsEn[std::size_t(month - 1)];
}

std::string Labels::dayOfMonth(QDate day) const
{
    return m_chinese ? number(day.day()) + "日" : number(day.day());
}

std::string Labels::fullDay(QDate day) const
{
    if (m_chinese)
        return number(day.year()) + "年" + number(day.month()) + "月" + number(day.day()) + "日 " +
               weekdaysZh[std::size_t(day.dayOfWeek() - 1)];
    return shortDay(day) + " " + monthsEn[std::size_t(day.month() - 1)] + " " + number(day.year());
}

std::string Labels::heading(const DateRange& range) const
{
    const QDate a = range.first(), b = range.last();
    switch (range.kind()) {
    case DateRange::Kind::Day:
        return fullDay(a);
    case DateRange::Kind::Week:
        // The year is repeated after the dash only when the week crosses into a new one:
        // "2026年12月28日 – 2027年1月3日".
        if (m_chinese)
            return number(a.year()) + "年" + number(a.month()) + "月" + number(a.day()) + "日 – " +
                   (b.year() != a.year() ? number(b.year()) + "年" : "") + number(b.month()) +
                   "月" + number(b.day()) + "日";
        // Here the last day carries the year and the first gets its own only when it differs: "7
        // Dec – 13 Dec 2026", but "28 Dec 2026 – 3 Jan 2027".
        return number(a.day()) + " " + monthsEn[std::size_t(a.month() - 1)] +
               (a.year() != b.year() ? " " + number(a.year()) : "") + " – " + number(b.day()) +
               " " + monthsEn[std::size_t(b.month() - 1)] + " " + number(b.year());
    case DateRange::Kind::Month:
        if (m_chinese)
            return number(a.year()) + "年" + number(a.month()) + "月";
        return std::string(monthsLongEn[std::size_t(a.month() - 1)]) + " " + number(a.year());
    case DateRange::Kind::Year:
        return m_chinese ? number(a.year()) + "年" : number(a.year());
    }
    return {};
}

std::string Labels::sessionCount(long long count) const
{
    if (m_chinese)
        return std::to_string(count) + " 个会话";
    return std::to_string(count) + (count == 1 ? " session" : " sessions");
}
