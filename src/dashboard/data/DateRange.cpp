/*
 * Turns a kind and an anchor date into a first and last local day, from which the instants and the
 * list of days follow. fromQuery() checks what comes from outside; the constructor does not check
 * its anchor and needs a valid date. The anchor is kept beside the bounds because query() and
 * shifted() work from it, not from the first day.
 */
#include "dashboard/data/DateRange.h"

#include "dashboard/data/LocalCalendar.h"

#include <array>

namespace {

// In the order of Kind, since positions are cast to it and back.
constexpr std::array<const char*, 4> kindNames = {"day", "week", "month", "year"};
constexpr int firstYear = 1900;
constexpr int lastYear = 2200;

} // namespace

DateRange::DateRange(Kind kind, QDate anchor) : m_kind(kind), m_anchor(anchor)
{
    switch (kind) {
    case Kind::Day:
        m_first = m_last = anchor;
        break;
    case Kind::Week:
        // dayOfWeek() runs from 1 for Monday to 7: Thursday the 10th moves by 1 - 4 = -3 days to
        // Monday the 7th.
        m_first = anchor.addDays(1 - anchor.dayOfWeek());
        m_last = m_first.addDays(6);
        break;
    case Kind::Month:
        m_first = QDate(anchor.year(), anchor.month(), 1);
        // Stepping back from the first of the next month finds the last day whatever the month's
        // length.
        m_last = m_first.addMonths(1).addDays(-1);
        break;
    case Kind::Year:
        m_first = QDate(anchor.year(), 1, 1);
        m_last = QDate(anchor.year(), 12, 31);
        break;
    }
}

std::optional<DateRange> DateRange::fromQuery(const std::string& range, const std::string& date,
                                              QDate today)
{
    Kind kind = Kind::Day;
    if (!range.empty()) {
        bool known = false;
        for (std::size_t i = 0; i < kindNames.size(); ++i) {
            if (range == kindNames[i]) {
                kind = Kind(i);
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    QDate anchor = today;
    if (!date.empty()) {
        // Exactly yyyy-MM-dd, in the years whose instants the clock's
        // nanoseconds can hold (1677 to 2262) with room for a week either side.
        if (date.size() != 10)
            return std::nullopt;
        anchor = QDate::fromString(QString::fromStdString(date), QStringLiteral("yyyy-MM-dd"));
        if (!anchor.isValid() || anchor.year() < firstYear || anchor.year() > lastYear)
            return std::nullopt;
    }
    return DateRange(kind, anchor);
}

TimePoint DateRange::begin() const
{
    return LocalCalendar::midnight(m_first);
}

TimePoint DateRange::end() const
{
    // Not 24 hours per day added to begin(): days on which the clocks change are shorter or
    // longer.
    return LocalCalendar::midnight(m_last.addDays(1));
}

std::vector<QDate> DateRange::days() const
{
    std::vector<QDate> days;
    for (QDate d = m_first; d <= m_last; d = d.addDays(1))
        days.push_back(d);
    return days;
}

const char* DateRange::kindName(Kind kind)
{
    return kindNames[std::size_t(kind)];
}

std::string DateRange::query() const
{
    return std::string("range=") + kindName(m_kind) +
           "&date=" + m_anchor.toString(Qt::ISODate).toStdString();
}

// The constructor works out the new bounds. addMonths() clips the day: 31 January plus one month
// is the last of February, still inside the wanted month.
DateRange DateRange::shifted(int steps) const
{
    switch (m_kind) {
    case Kind::Day:
        return DateRange(m_kind, m_anchor.addDays(steps));
    case Kind::Week:
        return DateRange(m_kind, m_anchor.addDays(7 * steps));
    case Kind::Month:
        return DateRange(m_kind, m_anchor.addMonths(steps));
    case Kind::Year:
        return DateRange(m_kind, m_anchor.addYears(steps));
    }
    return *this;
}
