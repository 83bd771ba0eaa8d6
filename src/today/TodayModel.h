#pragma once

#include "store/AppUsageSummary.h"

#include <QAbstractListModel>
#include <QIcon>
#include <functional>

class AppTracker;
class DataStore;

// Today as the tray menu and the detail panel show it: one row per
// application used today, longest first (the open session counted at its
// current length, once), each with its name in the language of the moment,
// its total in seconds and as shown, its icon and its bundle identity; plus
// the day's total and the state the views draw (tracking or paused, away,
// not saving).
//
// The rows follow the tracker's reads of the file (todayUsageChanged) and
// every refresh() a view asks for; they are never recomputed on the tick,
// so nothing runs each second for a list no one looks at. Each refresh is
// applied as the smallest set of removals, moves, insertions and
// dataChanged() of the roles that differ, so a view keeps the widget of an
// application that stays in the list.
//
// Names and icons come from the two functions given at construction; the
// model never asks the desktop itself.
class TodayModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(double total READ total NOTIFY totalChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalChanged)
    Q_PROPERTY(bool tracking READ isTracking NOTIFY stateChanged)
    Q_PROPERTY(bool paused READ isPaused NOTIFY stateChanged)
    Q_PROPERTY(bool away READ isAway NOTIFY stateChanged)
    Q_PROPERTY(QString savingProblem READ savingProblem NOTIFY stateChanged)
public:
    // Qt::DisplayRole is the name, Qt::DecorationRole the icon (null when
    // none is found).
    enum Role {
        BundleIDRole = Qt::UserRole + 1,
        NameRole,
        SecondsRole,
        DurationTextRole,
        IconRole,
    };

    using IconFor = std::function<QIcon(const QString& bundleID)>;
    // The stored name is what the session was recorded under; the function
    // may name the application in the language of the moment instead.
    using NameFor = std::function<QString(const QString& bundleID, const QString& storedName)>;

    TodayModel(AppTracker& tracker, DataStore& store, IconFor iconFor, NameFor nameFor,
               QObject* parent = nullptr);
    ~TodayModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows as summaries (names as shown), in the model's order.
    QList<AppUsageSummary> usage() const;

    // Seconds today, the open session included.
    double total() const { return m_total; }
    QString totalText() const;
    bool isTracking() const;
    bool isPaused() const { return !isTracking(); }
    // Away (asleep, locked, idle), whether tracking is on or not.
    bool isAway() const;
    // Why sessions are not being written; empty while they are.
    QString savingProblem() const;

    // The icon and the name of any application, by the same rule as the rows'.
    QIcon iconFor(const QString& bundleID) const { return m_iconFor(bundleID); }
    QString nameFor(const QString& bundleID, const QString& storedName) const
    {
        return m_nameFor(bundleID, storedName);
    }

    // Takes the tracker's figures of the moment (the last read of the file
    // plus the open session as it stands), names and icons looked up again.
    void refresh();
    // The same, and asks for a fresh read of the file, which refreshes the
    // rows again when it arrives.
    void reload();

signals:
    void totalChanged();
    void stateChanged();
    // After every refresh, whether anything changed or not.
    void refreshed();

private:
    struct Row {
        QString bundleID;
        QString name;
        double seconds = 0;
        QString durationText;
        QIcon icon;
    };
    Row rowFor(const AppUsageSummary& entry) const;
    void apply(const QList<Row>& rows);

    AppTracker& m_tracker;
    DataStore& m_store;
    IconFor m_iconFor;
    NameFor m_nameFor;
    QList<Row> m_rows;
    double m_total = 0;
};
