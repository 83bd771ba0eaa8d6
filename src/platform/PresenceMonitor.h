#pragma once

#include "platform/PresenceSource.h"

#include <QList>
#include <QObject>
#include <chrono>
#include <optional>

// Whether the user is at the machine, from every source this desktop offers.
// One absent source is enough to be away: the machine asleep or the screen
// locked outweighs a source that saw nothing. The user is back only once every
// source agrees, at the latest of their return times: after a resume the
// screen may still be locked, and the time before the unlock is not use.
class PresenceMonitor final : public QObject {
    Q_OBJECT
public:
    using SteadyPoint = std::chrono::steady_clock::time_point;

    explicit PresenceMonitor(QObject* parent = nullptr);
    ~PresenceMonitor() override;

    // Takes no ownership; a source may be destroyed before the monitor.
    void addSource(PresenceSource* source);

    bool isAway() const { return m_awayCount > 0; }
    // Forwarded to every source, so polling sources poll only while needed.
    void setSessionOpen(bool open);
    // Called once a second while tracking; sources that need a heartbeat
    // (the clock-gap check) listen to ticked() instead of running a timer.
    void tick() { emit ticked(); }

signals:
    // The first source went away; lastUse is its last moment of use.
    void away(SteadyPoint lastUse);
    // The last source came back, at this moment.
    void back(SteadyPoint at);
    void ticked();

private:
    struct Entry {
        PresenceSource* source = nullptr;
        bool away = false;
    };

    Entry* entryFor(QObject* source);
    void sourceAway(QObject* source, SteadyPoint lastUse);
    void sourceBack(QObject* source, SteadyPoint at);
    void sourceGone(QObject* source);

    QList<Entry> m_entries;
    int m_awayCount = 0;
    bool m_sessionOpen = false;
    std::optional<SteadyPoint> m_latestBack;
};
