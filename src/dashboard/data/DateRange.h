#pragma once

#include "store/StoredTime.h"

#include <QDate>
#include <optional>
#include <string>
#include <vector>

// The stretch of local days a page shows: a day, the week (Monday first), the
// month or the year holding an anchor date, with its bounds as UTC instants.
// Sessions belong to the range when they started inside it.
class DateRange final {
public:
    enum class Kind { Day, Week, Month, Year };

    DateRange(Kind kind, QDate anchor);

    // From the address's "range" and "date" (both may be empty: today's day).
    // Anything unreadable gives nothing.
    static std::optional<DateRange> fromQuery(const std::string& range, const std::string& date,
                                              QDate today);

    Kind kind() const { return m_kind; }
    QDate anchor() const { return m_anchor; }
    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    // [begin, end): local midnight of the first day to that after the last.
    TimePoint begin() const;
    TimePoint end() const;
    std::vector<QDate> days() const;
    int dayCount() const { return int(m_first.daysTo(m_last)) + 1; }

    DateRange previous() const { return shifted(-1); }
    DateRange next() const { return shifted(1); }
    bool contains(QDate day) const { return day >= m_first && day <= m_last; }

    static const char* kindName(Kind kind);
    // "range=week&date=2026-12-07"
    std::string query() const;

private:
    DateRange shifted(int steps) const;

    Kind m_kind;
    QDate m_anchor;
    QDate m_first;
    QDate m_last;
};
