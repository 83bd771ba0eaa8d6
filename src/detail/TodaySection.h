#pragma once

#include <QList>
#include <QWidget>

class AppRow;
class QScrollArea;
class QVBoxLayout;
class TextLine;
class TodayModel;

// Today's heading and total, then either the list of applications used today
// (scrolling, without visible scroll bars, once taller than 160 pt) or a note
// that there is nothing yet. The list follows the today model row for row: a
// row the model keeps (moved or not) keeps its widget, and with it whether
// the pointer is over it.
class TodaySection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxListHeight = 160;

    explicit TodaySection(const TodayModel& today, QWidget* parent = nullptr);

    // Builds the heading and the empty note in the language of the moment.
    void retranslate();

    QList<AppRow*> rows() const { return m_order; }

private:
    void showRow(int row);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void moveRow(int from, int to);
    void resetRows();
    // Shows the list or the empty note, and sizes the list to its rows.
    void layOut();

    const TodayModel& m_today;
    TextLine* m_heading;
    TextLine* m_total;
    TextLine* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_rowsWidget;
    QVBoxLayout* m_rowsLayout;
    QList<AppRow*> m_order; // the model's rows, in its order
};
