#pragma once

#include "store/AppUsageSummary.h"

#include <QHash>
#include <QList>
#include <QWidget>

class AppRow;
class QScrollArea;
class QVBoxLayout;
class TextLine;
class FocusSource;

// Today's heading and total, then either the list of applications used today
// (scrolling, without visible scroll bars, once taller than 160 pt) or a note
// that there is nothing yet.
class TodaySection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxListHeight = 160;

    explicit TodaySection(const FocusSource& focus, QWidget* parent = nullptr);

    // Shows a new list, in its order. Rows are kept by bundle identifier, so
    // an application that stays in the list keeps its row (and whether the
    // pointer is over it).
    void setUsage(const QList<AppUsageSummary>& usage);
    // Builds the heading and the empty note in the language of the moment.
    void retranslate();

    QList<AppRow*> rows() const { return m_order; }

private:
    void placeRows(const QList<AppRow*>& order);

    const FocusSource& m_focus;
    TextLine* m_heading;
    TextLine* m_total;
    TextLine* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_rowsWidget;
    QVBoxLayout* m_rowsLayout;
    QHash<QString, AppRow*> m_rows;
    QList<AppRow*> m_unkeyed;
    QList<AppRow*> m_order;
};
