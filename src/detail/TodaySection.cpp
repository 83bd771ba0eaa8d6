/*
 * Shows a heading with the day's total above a scrolling list of application rows, or a short
 * message when there are none. setUsage() matches each new list against the rows already there by
 * identity, reuses those that stay, deletes the others and sets the list's height. placeRows()
 * then touches the layout only if the order differs. Texts are set apart from the figures, by
 * retranslate(), so a change of language needs both calls.
 */
#include "detail/TodaySection.h"

#include "detail/AppIcon.h"
#include "detail/AppRow.h"
#include "detail/TextLine.h"
#include "platform/FocusSource.h"
#include "support/text/L10n.h"
#include "support/text/TimeFormatter.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

TodaySection::TodaySection(const FocusSource& focus, QWidget* parent)
    : QWidget(parent), m_focus(focus),
      m_heading(new TextLine(DetailStyle::font(10, QFont::DemiBold),
                             SemanticColors::Role::SecondaryLabel, this)),
      m_total(new TextLine(DetailStyle::monoFont(10), SemanticColors::Role::SecondaryLabel, this)),
      m_empty(new TextLine(DetailStyle::font(11), SemanticColors::Role::TertiaryLabel, this)),
      m_scroll(new QScrollArea(this)), m_rowsWidget(new QWidget),
      m_rowsLayout(new QVBoxLayout(m_rowsWidget))
{
    m_heading->setObjectName(QStringLiteral("todayHeading"));
    m_total->setObjectName(QStringLiteral("todayTotal"));
    m_empty->setObjectName(QStringLiteral("emptyLabel"));
    m_scroll->setObjectName(QStringLiteral("todayList"));
    m_rowsWidget->setObjectName(QStringLiteral("todayRows"));

    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_heading->setElides(true);
    m_empty->setElides(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 14, 0, 14);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(14, 10, 14, 6);
    heading->setSpacing(8);
    // The heading takes the spare width and is shortened when space is tight; the total does not
    // elide and keeps its full width.
    heading->addWidget(m_heading, 1);
    heading->addWidget(m_total);

    m_rowsLayout->setContentsMargins(6, 0, 6, 4);
    m_rowsLayout->setSpacing(0);
    // Keeps the rows widget's size limits in step with its layout, so the scroll area cannot
    // squeeze the rows below what they need when the list is longer than the visible part.
    m_rowsLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars are hidden, but the list still scrolls with the wheel.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the rows widget, which was created without a parent.
    m_scroll->setWidget(m_rowsWidget);
    m_rowsWidget->setAutoFillBackground(false); // setWidget() turned it on
    // With no fill of their own, the viewport and the rows let the background painted behind them
    // show.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(heading);
    layout->addWidget(m_empty);
    layout->addWidget(m_scroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    retranslate();
    // Starts in the empty state: a total of zero, the message shown and the list hidden.
    setUsage({});
}

void TodaySection::retranslate()
{
    const bool chinese = L10n::isChinese();
    m_heading->setText(chinese ? QStringLiteral("今日") : QStringLiteral("Today").toUpper());
    m_empty->setText(chinese ? QStringLiteral("暂无记录") : QStringLiteral("No records"));
}

void TodaySection::setUsage(const QList<AppUsageSummary>& usage)
{
    double total = 0;
    for (const AppUsageSummary& entry : usage)
        total += entry.totalDuration;
    m_total->setText(TimeFormatter::compact(total));

    // One walk of the running applications serves the whole list.
    const QList<RunningApplication> running = m_focus.runningApplications();
    QHash<QString, AppRow*> kept;
    QList<AppRow*> order;
    order.reserve(usage.size());
    QList<AppRow*> unkeyed;
    for (const AppUsageSummary& entry : usage) {
        // Taking a row out of m_rows marks it as still in use; what remains there after the loop
        // has no entry in the new list. A repeated identity finds nothing the second time and gets
        // a new row.
        AppRow* row = m_rows.take(entry.id);
        if (!row)
            row = new AppRow(m_rowsWidget);
        // Named in the language of the moment, whatever the rows were stored in.
        AppUsageSummary shown = entry;
        shown.appName = m_focus.applicationName(entry.bundleID, entry.appName);
        row->setUsage(shown, m_focus.applicationIcon(entry.bundleID, running));
        // The store gives each identity once; should one come twice, the
        // second row is shown but not kept for the next list.
        if (kept.contains(entry.id))
            unkeyed.append(row);
        else
            kept.insert(entry.id, row);
        order.append(row);
    }
    // Forget the rows that go before deleting them, so that a new row that
    // happens to get a deleted one's address is still placed.
    QList<AppRow*> gone = m_rows.values() + m_unkeyed;
    // Going from A, B, C to A, C leaves A, C here, equal to the new order, so placeRows() has
    // nothing to do. The deleted row leaves the layout by itself.
    m_order.removeIf([&](AppRow* row) { return gone.contains(row); });
    qDeleteAll(gone);
    m_unkeyed = unkeyed;
    m_rows = std::move(kept);
    placeRows(order);

    const bool empty = usage.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    // As tall as the rows, up to the limit; beyond it the list scrolls.
    const int content = m_rowsLayout->sizeHint().height();
    m_scroll->setFixedHeight(qMin(maxListHeight, content));
}

void TodaySection::placeRows(const QList<AppRow*>& order)
{
    if (order == m_order)
        return;
    // All the rows come out before they are appended again, so the layout ends up in the new
    // order. Reused rows keep their widgets and only change place.
    for (AppRow* row : std::as_const(order))
        m_rowsLayout->removeWidget(row);
    for (AppRow* row : std::as_const(order)) {
        m_rowsLayout->addWidget(row);
        // A new child widget starts hidden, and a layout leaves hidden widgets out of its size
        // hint. Showing the row at once lets setUsage() measure the full height right after this
        // call.
        row->show();
    }
    m_order = order;
}
