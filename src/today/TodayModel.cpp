/*
 * Serves today's usage as a flat list model, one row per entry of the tracker's list. A change in
 * the tracker, or reload(), leads to refresh(), which builds complete rows, lets apply() turn the
 * shown ones into them step by step, and then updates the total. Names, icons and duration texts
 * are worked out there, so data() only reads stored values. The model is empty until the first
 * refresh, and it refers to the tracker and the store without owning them.
 */
#include "today/TodayModel.h"

#include "store/DataStore.h"
#include "support/text/TimeFormatter.h"
#include "tracking/AppTracker.h"

TodayModel::TodayModel(AppTracker& tracker, DataStore& store, IconFor iconFor, NameFor nameFor,
                       QObject* parent)
    : QAbstractListModel(parent), m_tracker(tracker), m_store(store), m_iconFor(std::move(iconFor)),
      m_nameFor(std::move(nameFor))
{
    connect(&m_tracker, &AppTracker::todayUsageChanged, this, &TodayModel::refresh);
    // Both signals only tell views to read the state again; isTracking() and isAway() ask the
    // tracker directly.
    for (auto signal : {&AppTracker::trackingChanged, &AppTracker::awayChanged})
        connect(&m_tracker, signal, this, &TodayModel::stateChanged);
    connect(&m_store, &DataStore::savingProblemChanged, this, &TodayModel::stateChanged);
}

TodayModel::~TodayModel() = default;

int TodayModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TodayModel::data(const QModelIndex& index, int role) const
{
    // Turns away indexes of another model, out of range or with a parent, so the row lookup below
    // stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case Qt::DecorationRole:
    case IconRole:
        return row.icon;
    case BundleIDRole:
        return row.bundleID;
    case SecondsRole:
        return row.seconds;
    case DurationTextRole:
        return row.durationText;
    default:
        return {};
    }
}

QHash<int, QByteArray> TodayModel::roleNames() const
{
    return {{BundleIDRole, "bundleID"},
            {NameRole, "name"},
            {SecondsRole, "seconds"},
            {DurationTextRole, "durationText"},
            {IconRole, "icon"}};
}

QList<AppUsageSummary> TodayModel::usage() const
{
    QList<AppUsageSummary> usage;
    usage.reserve(m_rows.size());
    for (const Row& row : m_rows)
        usage.append(AppUsageSummary(row.bundleID, row.name, row.seconds));
    return usage;
}

QString TodayModel::totalText() const
{
    return TimeFormatter::compact(m_total);
}

bool TodayModel::isTracking() const
{
    return m_tracker.isTracking();
}

bool TodayModel::isAway() const
{
    return m_tracker.isAway();
}

QString TodayModel::savingProblem() const
{
    return m_store.savingProblem();
}

void TodayModel::reload()
{
    m_tracker.refreshToday();
    // Called directly, so the rows are rebuilt even if the tracker announces no change.
    refresh();
}

TodayModel::Row TodayModel::rowFor(const AppUsageSummary& entry) const
{
    return Row{entry.bundleID, m_nameFor(entry.bundleID, entry.appName), entry.totalDuration,
               TimeFormatter::compact(entry.totalDuration), m_iconFor(entry.bundleID)};
}

void TodayModel::refresh()
{
    const QList<AppUsageSummary> usage = m_tracker.todayUsage();
    QList<Row> rows;
    rows.reserve(usage.size());
    double total = 0;
    for (const AppUsageSummary& entry : usage) {
        rows.append(rowFor(entry));
        total += entry.totalDuration;
    }
    // Before the total, so a listener to totalChanged() finds the new rows.
    apply(rows);
    if (total != m_total) {
        m_total = total;
        emit totalChanged();
    }
    emit refreshed();
}

// Removals first (the rows whose application left, and any copy beyond the
// number the new list holds), then walking the new order: a row already in
// place is updated, one further down is moved up, a missing one inserted.
void TodayModel::apply(const QList<Row>& rows)
{
    // Counts per application: shown A, B, A against new B, A loses the second A, then B moves up.
    QHash<QString, int> wanted;
    for (const Row& row : rows)
        ++wanted[row.bundleID];
    QHash<QString, int> kept;
    for (int i = 0; i < m_rows.size();) {
        const QString& id = m_rows[i].bundleID;
        if (kept.value(id) < wanted.value(id)) {
            ++kept[id];
            ++i;
            continue;
        }
        // i stays put afterwards, as the next row slides into its place.
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }

    for (int i = 0; i < rows.size(); ++i) {
        const Row& next = rows[i];
        // Rows above i already match the new list, so the search starts at i.
        int at = i;
        while (at < m_rows.size() && m_rows[at].bundleID != next.bundleID)
            ++at;
        if (at == m_rows.size()) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, next);
            endInsertRows();
            continue;
        }
        // beginMoveRows() refuses a move onto the same place.
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
        }
        Row& shown = m_rows[i];
        QList<int> roles;
        if (shown.name != next.name)
            roles << Qt::DisplayRole << NameRole;
        if (shown.seconds != next.seconds)
            roles << SecondsRole;
        if (shown.durationText != next.durationText)
            roles << DurationTextRole;
        // QIcon has no comparison operator; the key differs for icons built separately even if
        // they look alike.
        if (shown.icon.cacheKey() != next.icon.cacheKey())
            roles << Qt::DecorationRole << IconRole;
        if (roles.isEmpty())
            continue;
        // Stored before the signal, as views read data() in reply.
        shown = next;
        emit dataChanged(index(i), index(i), roles);
    }
}
