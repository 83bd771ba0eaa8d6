#include "detail/TodaySection.h"

#include "detail/AppIcon.h"
#include "detail/AppRow.h"
#include "detail/TextLine.h"
#include "store/AppUsageSummary.h"
#include "support/text/L10n.h"
#include "today/TodayModel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

TodaySection::TodaySection(const TodayModel& today, QWidget* parent)
    : QWidget(parent), m_today(today),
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
    heading->addWidget(m_heading, 1);
    heading->addWidget(m_total);

    m_rowsLayout->setContentsMargins(6, 0, 6, 4);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_rowsWidget);
    m_rowsWidget->setAutoFillBackground(false); // setWidget() turned it on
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

    m_total->setText(m_today.totalText());
    connect(&m_today, &TodayModel::totalChanged, this,
            [this] { m_total->setText(m_today.totalText()); });
    connect(&m_today, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { insertRows(first, last); });
    connect(&m_today, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { removeRows(first, last); });
    // One row at a time: from before `to` in the model's terms.
    connect(&m_today, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                moveRow(from, to > from ? to - 1 : to);
            });
    connect(&m_today, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    showRow(row);
            });
    connect(&m_today, &QAbstractItemModel::modelReset, this, &TodaySection::resetRows);
    retranslate();
    resetRows();
}

void TodaySection::retranslate()
{
    const bool chinese = L10n::isChinese();
    m_heading->setText(chinese ? QStringLiteral("今日") : QStringLiteral("Today").toUpper());
    m_empty->setText(chinese ? QStringLiteral("暂无记录") : QStringLiteral("No records"));
}

void TodaySection::showRow(int row)
{
    const QModelIndex entry = m_today.index(row);
    m_order[row]->setUsage(AppUsageSummary(entry.data(TodayModel::BundleIDRole).toString(),
                                           entry.data(TodayModel::NameRole).toString(),
                                           entry.data(TodayModel::SecondsRole).toDouble()),
                           entry.data(TodayModel::IconRole).value<QIcon>());
}

void TodaySection::insertRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        auto* widget = new AppRow(m_rowsWidget);
        m_order.insert(row, widget);
        m_rowsLayout->insertWidget(row, widget);
        showRow(row);
        widget->show();
    }
    layOut();
}

void TodaySection::removeRows(int first, int last)
{
    for (int row = last; row >= first; --row)
        delete m_order.takeAt(row);
    layOut();
}

void TodaySection::moveRow(int from, int to)
{
    AppRow* widget = m_order.takeAt(from);
    m_order.insert(to, widget);
    m_rowsLayout->removeWidget(widget);
    m_rowsLayout->insertWidget(to, widget);
    layOut();
}

void TodaySection::resetRows()
{
    qDeleteAll(m_order);
    m_order.clear();
    if (const int rows = m_today.rowCount(); rows > 0)
        insertRows(0, rows - 1);
    else
        layOut();
}

void TodaySection::layOut()
{
    const bool empty = m_order.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    // As tall as the rows, up to the limit; beyond it the list scrolls.
    const int content = m_rowsLayout->sizeHint().height();
    m_scroll->setFixedHeight(qMin(maxListHeight, content));
}
