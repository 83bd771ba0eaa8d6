#pragma once

#include "dashboard/data/DateRange.h"

#include <QDate>
#include <string>
#include <string_view>

// The dashboard's words in Chinese and English. The language is chosen with
// the tray's rule when the labels are made, once per request, so a page
// follows a change of locale at its next load as the menu does.
class Labels final {
public:
    enum Key {
        Title,
        Day,
        Week,
        Month,
        Year,
        Previous,
        Next,
        Today,
        Go,
        ChooseDate,
        Total,
        Sessions,
        Applications,
        Application,
        Time,
        Share,
        PerDay,
        PerMonth,
        Timeline,
        HourOfDay,
        Hour,
        Date,
        Start,
        End,
        Duration,
        NumbersAsTable,
        NoData,
        NoDataInRange,
        NotDatabase,
        Unreadable,
        NewestSessions,
        ExportCsv,
        JsonSummary,
        JsonSessions,
        AllApplications,
        Busy,
        DaySessions,
        KeyCount
    };

    Labels();
    explicit Labels(bool chinese) : m_chinese(chinese), m_namesLocale(chinese ? "zh_CN" : "en") {}
    // The browser's choice (Accept-Language): the preferred of Chinese and
    // English by their weights, else the tray's rule.
    static Labels forRequest(std::string_view acceptLanguage);

    bool chinese() const { return m_chinese; }
    const char* lang() const { return m_chinese ? "zh-CN" : "en"; }
    // The locale applications are named in, as a desktop entry's Name[...]
    // is chosen ("zh_CN", "zh_TW", "en"): the browser's tag that chose the
    // language, with its region; Chinese without one is zh_CN.
    const std::string& namesLocale() const { return m_namesLocale; }
    std::string operator[](Key key) const;
    std::string rangeName(DateRange::Kind kind) const;

    // The range as a heading: "Mon 7 Dec 2026", "7 – 13 Dec 2026", "December 2026", "2026".
    std::string heading(const DateRange& range) const;
    std::string shortDay(QDate day) const;   // "Mon 7", "7日 周一"
    std::string monthName(int month) const;  // "Jan", "1月"
    std::string dayOfMonth(QDate day) const; // "7", "7日"
    std::string sessionCount(long long count) const;

private:
    std::string fullDay(QDate day) const;

    bool m_chinese;
    std::string m_namesLocale;
};
