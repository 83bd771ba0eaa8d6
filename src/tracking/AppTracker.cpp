#include "tracking/AppTracker.h"

#include "platform/FocusSource.h"
#include "platform/PresenceMonitor.h"
#include "store/DataStore.h"
#include "store/StoredText.h"

#include <QPointer>
#include <algorithm>

namespace {

using SteadyPoint = AppTracker::SteadyPoint;

double secondsBetween(SteadyPoint from, SteadyPoint to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The first local midnight after t, in the time zone in force (a day is 23
// to 25 hours long, so 30 hours on from the day's start is always in the
// next day).
TimePoint midnightAfter(TimePoint t)
{
    return StoredTime::startOfDay(StoredTime::startOfDay(t) + std::chrono::hours(30));
}

void addTo(QList<AppUsageSummary>& usage, const QString& bundleID, const QString& name,
           double seconds)
{
    for (AppUsageSummary& entry : usage) {
        if (entry.bundleID == bundleID) {
            entry.totalDuration += seconds;
            return;
        }
    }
    usage.append(AppUsageSummary(bundleID, name, seconds));
}

} // namespace

AppTracker::AppTracker(FocusSource& focus, DataStore& store, Clock clock, QObject* parent)
    : AppTracker(focus, store, clock, {}, nullptr, parent)
{
    // Callers that give only a wall clock measure lengths on it as well.
    if (clock) {
        m_steady = [clock] {
            return SteadyPoint(
                std::chrono::duration_cast<SteadyPoint::duration>(clock().time_since_epoch()));
        };
    }
}

AppTracker::AppTracker(FocusSource& focus, DataStore& store, Clock wallClock,
                       SteadyClock steadyClock, PresenceMonitor* presence, QObject* parent)
    : QObject(parent), m_focus(focus), m_store(store), m_wall(std::move(wallClock)),
      m_steady(std::move(steadyClock)), m_presence(presence)
{
    if (!m_wall)
        m_wall = [] { return std::chrono::system_clock::now(); };
    if (!m_steady)
        m_steady = [] { return std::chrono::steady_clock::now(); };
    m_tickTimer.setInterval(1000);
    // The refresh is queued, as the tick's work always is; a refresh queued
    // just before a stop finds no open session and changes nothing. One
    // queued call carries both halves: each posted call is one more turn of
    // the event loop, once a second for as long as the program runs.
    connect(&m_tickTimer, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                cutAtMidnight();
                refreshDuration();
                checkpointSession();
            },
            Qt::QueuedConnection);
    });
    m_emptyGrace.setSingleShot(true);
    connect(&m_emptyGrace, &QTimer::timeout, this, &AppTracker::emptyGraceOver);
    m_midnightTimer.setSingleShot(true);
    m_midnightTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_midnightTimer, &QTimer::timeout, this, &AppTracker::midnightTimerFired);
    // Until the first read arrives, today is what this run adds to it.
    m_todayDay = StoredTime::startOfDay(m_wall());
    scheduleTodayRead();
    if (m_presence) {
        m_isAway = m_presence->isAway();
        connect(m_presence, &PresenceMonitor::away, this, &AppTracker::presenceAway);
        connect(m_presence, &PresenceMonitor::back, this, &AppTracker::presenceBack);
    }
}

AppTracker::~AppTracker() = default;

void AppTracker::startTracking()
{
    if (m_isTracking)
        return;
    setTracking(true);
    m_focusConnections = {
        connect(&m_focus, &FocusSource::applicationActivated, this, &AppTracker::appDidActivate),
        connect(&m_focus, &FocusSource::nothingActive, this, &AppTracker::desktopEmptied)};
    startTick();
    armMidnightTimer();
    m_desktopEmpty = false;
    // While away the user's return opens the first session.
    if (!m_isAway) {
        if (const std::optional<RunningApplication> frontmost = m_focus.frontmostApplication())
            beginSession(*frontmost, m_steady());
    }
    emit trackingChanged();
}

void AppTracker::stopTracking()
{
    if (!m_isTracking)
        return;
    setTracking(false);
    flushCurrentSession(m_steady());
    m_tickTimer.stop();
    m_emptyGrace.stop();
    m_midnightTimer.stop();
    for (const QMetaObject::Connection& connection : std::as_const(m_focusConnections))
        disconnect(connection);
    m_focusConnections.clear();
    setCurrentAppName(QString());
    setCurrentBundleID(QString());
    setSessionDuration(0);
    emit trackingChanged();
}

void AppTracker::appDidActivate(const RunningApplication& application)
{
    if (!m_isTracking)
        return;
    m_emptyGrace.stop();
    m_desktopEmpty = false;
    // While away nothing is use; the user's return opens the next session.
    if (m_isAway)
        return;
    const SteadyPoint at = boundary(application.activatedAt.value_or(m_steady()));
    flushCurrentSession(at);
    beginSession(application, at);
}

void AppTracker::desktopEmptied(SteadyPoint since)
{
    if (!m_isTracking || m_isAway || !m_currentSession)
        return;
    m_emptySince = since;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(m_steady() - since);
    m_emptyGrace.start(std::max<std::chrono::milliseconds>(emptyDesktopGrace - waited, {}));
}

void AppTracker::emptyGraceOver()
{
    // A window of the same application came back within the grace: that is
    // no activation, and the session goes on.
    if (!m_isTracking || !m_emptySince || m_focus.isAnythingActive())
        return;
    m_desktopEmpty = true;
    if (m_currentSession) {
        const SteadyPoint end = boundary(*m_emptySince);
        const double length = secondsBetween(*m_sessionStartSteady, end);
        flushCurrentSession(end);
        setSessionDuration(std::max(length, 0.0));
    }
}

void AppTracker::presenceAway(SteadyPoint lastUse)
{
    m_emptyGrace.stop();
    if (m_currentSession) {
        const SteadyPoint end = boundary(lastUse);
        const double length = secondsBetween(*m_sessionStartSteady, end);
        flushCurrentSession(end);
        // The clock stops where use stopped.
        setSessionDuration(std::max(length, 0.0));
    }
    setAway(true);
}

void AppTracker::presenceBack(SteadyPoint at)
{
    setAway(false);
    if (!m_isTracking || m_desktopEmpty || m_currentSession)
        return;
    if (const std::optional<RunningApplication> frontmost = m_focus.frontmostApplication())
        beginSession(*frontmost, boundary(at));
}

AppTracker::SteadyPoint AppTracker::boundary(SteadyPoint at) const
{
    const SteadyPoint now = m_steady();
    if (at > now)
        at = now;
    const std::optional<SteadyPoint> floor =
        m_sessionStartSteady ? m_sessionStartSteady : m_lastBoundary;
    if (floor && at < *floor && *floor <= now)
        at = *floor;
    return at;
}

void AppTracker::beginSession(const RunningApplication& application, SteadyPoint start)
{
    // The wall stamp is taken once, here; the end stamp is this plus the
    // steady length, whatever the wall clock does meanwhile.
    const TimePoint wallStart =
        m_wall() - std::chrono::duration_cast<TimePoint::duration>(m_steady() - start);
    // Names come from other programs: no control characters reach a view.
    const QString name =
        StoredText::cleanName(application.name.value_or(QStringLiteral("Unknown")));
    const QString bundleID = StoredText::cleanName(application.bundleID.value_or(QString()));
    openSession(bundleID, name, start, wallStart);
}

void AppTracker::openSession(const QString& bundleID, const QString& name, SteadyPoint start,
                             TimePoint wallStart)
{
    m_sessionStartSteady = start;
    setSessionDuration(secondsBetween(start, m_steady()));
    setCurrentAppName(name);
    setCurrentBundleID(bundleID);
    m_currentSession = AppSession{std::nullopt, bundleID, name, wallStart, std::nullopt, 0};
    m_sessionMidnight = midnightAfter(wallStart);
    m_checkpointedSeconds = 0;
    // A new session has nothing stored yet: whatever today's figures hold,
    // they leave it out.
    if (!m_todayLeftOut)
        m_todayLeftOut = SessionIdentity{bundleID, wallStart};
    if (m_presence)
        m_presence->setSessionOpen(true);
    emit sessionChanged();
}

void AppTracker::checkpointSession()
{
    cutAtMidnight();
    if (!m_currentSession || !m_sessionStartSteady)
        return;
    const SteadyPoint now = m_steady();
    const double elapsed = secondsBetween(*m_sessionStartSteady, now);
    const bool stored = m_currentSession->id.has_value();
    if (stored ? elapsed - m_checkpointedSeconds < checkpointSeconds : elapsed < 1.0)
        return;
    // A copy: the open session itself keeps no end until it is finished.
    AppSession checkpoint = *m_currentSession;
    checkpoint.endTime = checkpoint.startTime + std::chrono::duration_cast<TimePoint::duration>(
                                                    now - *m_sessionStartSteady);
    checkpoint.duration = elapsed;
    m_store.saveSession(checkpoint);
    m_checkpointedSeconds = elapsed;
    m_currentSession->id = checkpoint.id;
    if (!stored)
        emit sessionChanged(); // the exit hook needs the handle of its row
}

void AppTracker::flushCurrentSession(SteadyPoint end)
{
    splitAtMidnights(end);
    endSession(end);
}

void AppTracker::cutAtMidnight()
{
    splitAtMidnights(m_steady());
}

// The session's own time line (its wall start plus the steady length) is
// what crosses midnight, so a clock set meanwhile moves no boundary.
void AppTracker::splitAtMidnights(SteadyPoint until)
{
    while (m_currentSession && m_sessionStartSteady) {
        const TimePoint midnight = m_sessionMidnight;
        const auto toMidnight = std::chrono::duration_cast<SteadyPoint::duration>(
            midnight - m_currentSession->startTime);
        if (until - *m_sessionStartSteady < toMidnight)
            return;
        const SteadyPoint at = *m_sessionStartSteady + toMidnight;
        const QString bundleID = m_currentSession->bundleID;
        const QString name = m_currentSession->appName;
        endSession(at);
        openSession(bundleID, name, at, midnight);
    }
}

// A session cut back to under a second leaves no row: the row an earlier
// checkpoint wrote is deleted. Otherwise its row ends at the cut, shorter
// than the last checkpoint when the cut went back before it.
void AppTracker::endSession(SteadyPoint end)
{
    if (!m_currentSession || !m_sessionStartSteady)
        return;
    const double elapsed = secondsBetween(*m_sessionStartSteady, end);
    if (elapsed >= 1.0) {
        m_currentSession->endTime =
            m_currentSession->startTime +
            std::chrono::duration_cast<TimePoint::duration>(end - *m_sessionStartSteady);
        m_currentSession->duration = elapsed;
        m_store.saveSession(*m_currentSession);
    } else if (m_currentSession->id) {
        m_store.removeSession(*m_currentSession);
    }
    // Today's figures left this session out: they now hold its final
    // length (none under a second), as the store will once it has read.
    const SessionIdentity ended{m_currentSession->bundleID, m_currentSession->startTime};
    if (m_todayLeftOut == ended) {
        if (elapsed >= 1.0 && StoredTime::startOfDay(m_currentSession->startTime) == m_todayDay)
            addTo(m_todayBase, ended.bundleID, m_currentSession->appName, elapsed);
        m_todayLeftOut.reset();
    }
    scheduleTodayRead();
    m_lastBoundary = end;
    m_currentSession.reset();
    m_sessionStartSteady.reset();
    if (m_presence)
        m_presence->setSessionOpen(false);
    emit sessionChanged();
}

void AppTracker::startTick()
{
    m_tickTimer.start();
}

void AppTracker::armMidnightTimer()
{
    const TimePoint now = m_wall();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(midnightAfter(now) - now);
    m_midnightTimer.start(std::clamp<std::chrono::milliseconds>(
        wait + std::chrono::milliseconds(1), std::chrono::milliseconds(1), std::chrono::hours(26)));
}

void AppTracker::midnightTimerFired()
{
    // The zone may have changed since the session opened.
    if (m_currentSession)
        m_sessionMidnight = midnightAfter(m_currentSession->startTime);
    cutAtMidnight();
    armMidnightTimer();
}

QList<AppUsageSummary> AppTracker::todayUsage() const
{
    QList<AppUsageSummary> usage;
    if (m_todayDay == StoredTime::startOfDay(m_wall()))
        usage = m_todayBase;
    if (m_currentSession && m_sessionStartSteady) {
        const double elapsed = secondsBetween(*m_sessionStartSteady, m_steady());
        // Under a second it would not be stored if it ended now.
        if (elapsed >= 1.0 &&
            StoredTime::startOfDay(m_currentSession->startTime) == StoredTime::startOfDay(m_wall()))
            addTo(usage, m_currentSession->bundleID, m_currentSession->appName, elapsed);
    }
    std::stable_sort(usage.begin(), usage.end(), [](const auto& a, const auto& b) {
        return a.totalDuration > b.totalDuration;
    });
    return usage;
}

void AppTracker::refreshToday()
{
    const TimePoint day = StoredTime::startOfDay(m_wall());
    m_store.readToday(m_currentSession, [tracker = QPointer(this), open = m_currentSession,
                                         day](QList<AppUsageSummary> usage) {
        if (tracker)
            tracker->todayRead(open, day, std::move(usage));
    });
}

// One read for all the changes of one turn of the event loop (a switch is
// a session ending and another opening).
void AppTracker::scheduleTodayRead()
{
    if (m_todayReadScheduled)
        return;
    m_todayReadScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_todayReadScheduled = false;
            refreshToday();
        },
        Qt::QueuedConnection);
}

// An answer counts only when the open session is still the one it left out,
// with the same row handle (a first checkpoint made after the request would
// otherwise be counted beside the open session), on the same day; otherwise
// it is asked again.
void AppTracker::todayRead(const std::optional<AppSession>& askedWith, TimePoint day,
                           QList<AppUsageSummary> usage)
{
    const bool sameOpen = askedWith.has_value() == m_currentSession.has_value() &&
                          (!askedWith || (askedWith->bundleID == m_currentSession->bundleID &&
                                          askedWith->startTime == m_currentSession->startTime &&
                                          askedWith->id == m_currentSession->id));
    if (!sameOpen || day != StoredTime::startOfDay(m_wall())) {
        scheduleTodayRead();
        return;
    }
    m_todayBase = std::move(usage);
    m_todayDay = day;
    if (m_currentSession)
        m_todayLeftOut = SessionIdentity{m_currentSession->bundleID, m_currentSession->startTime};
    else
        m_todayLeftOut.reset();
    emit todayUsageChanged();
}

void AppTracker::refreshDuration()
{
    if (m_sessionStartSteady)
        setSessionDuration(secondsBetween(*m_sessionStartSteady, m_steady()));
    // The clock-gap check rides on this tick rather than on a timer of its own.
    if (m_presence && m_isTracking)
        m_presence->tick();
}

void AppTracker::setCurrentAppName(const QString& value)
{
    m_currentAppName = value;
    emit changed();
}

void AppTracker::setCurrentBundleID(const QString& value)
{
    m_currentBundleID = value;
    emit changed();
}

void AppTracker::setSessionDuration(double value)
{
    m_sessionDuration = value;
    emit changed();
}

void AppTracker::setTracking(bool value)
{
    m_isTracking = value;
    emit changed();
}

void AppTracker::setAway(bool value)
{
    const bool turned = value != m_isAway;
    m_isAway = value;
    emit changed();
    if (turned)
        emit awayChanged();
}
