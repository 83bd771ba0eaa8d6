#pragma once

#include "store/AppUsageSummary.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class AppTracker;
class CurrentAppSection;
class DataStore;
class DetailFooter;
class DetailHeader;
class QVBoxLayout;
class TodaySection;
class FocusSource;

// The content of the detail panel: tracking status, the current application,
// today's total and list, and the footer actions.
//
// The live part follows the tracker at once; today's list is read from the
// store when the view is shown and every 10 s while it stays shown. The
// content is as tall as it needs and sits against the view's edge nearest
// the orb, so the card keeps its distance from the orb and grows away from
// it as rows arrive; only contentRect() is painted, the rest of the view is
// left transparent.
class OrbDetailView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultReloadInterval = 10'000; // ms

    OrbDetailView(AppTracker& tracker, DataStore& store, FocusSource& focus,
                  QWidget* parent = nullptr);
    ~OrbDetailView() override;

    // Shows today's list as last read and asks for a fresh read, shown
    // when it arrives (while the panel is visible).
    void reload();
    const QList<AppUsageSummary>& todayUsage() const { return m_todayUsage; }

    int reloadInterval() const { return m_reloadTimer.interval(); }
    void setReloadInterval(int ms) { m_reloadTimer.setInterval(ms); }
    bool isReloadTimerActive() const { return m_reloadTimer.isActive(); }

    // The edge of the view that faces the orb: the top (the default) when
    // the panel is below or beside it, the bottom when above.
    void setOrbSide(Qt::Edge edge);

    // The painted area, in the view's coordinates.
    QRect contentRect() const;

    QSize sizeHint() const override;

signals:
    // The close button, and the dashboard button before it opens the address.
    void hideRequested();
    // The quit button.
    void quitRequested();
    // After every reload of today's list.
    void reloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showToday();
    void refreshLive();
    void refreshNotice();
    void openDashboard();

    AppTracker& m_tracker;
    DataStore& m_store;
    FocusSource& m_focus;

    QVBoxLayout* m_outer = nullptr;
    QWidget* m_content;
    DetailHeader* m_header;
    CurrentAppSection* m_currentApp;
    TodaySection* m_today;
    DetailFooter* m_footer;

    QList<AppUsageSummary> m_todayUsage;
    QTimer m_reloadTimer;
    // What the live part shows, so that a tick repaints only the clock.
    bool m_shownTracking = false;
    bool m_shownAway = false;
    QString m_shownBundleID;
    QString m_shownName;
};
