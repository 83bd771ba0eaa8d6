#include "tracking/AppTracker.h"

#include "platform/Workspace.h"
#include "store/DataStore.h"
#include "store/StoredText.h"

#include <QPointer>

namespace {

double secondsBetween(TimePoint from, TimePoint to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

AppTracker::AppTracker(Workspace& workspace, DataStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_store(store), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
    m_tickTimer.setInterval(1000);
    // The refresh is queued, as the tick's work always is; a refresh queued
    // just before a stop finds no open session and changes nothing.
    connect(&m_tickTimer, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(this, &AppTracker::refreshDuration, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &AppTracker::checkpointSession, Qt::QueuedConnection);
    });
}

AppTracker::~AppTracker() = default;

void AppTracker::startTracking()
{
    if (m_isTracking)
        return;
    setTracking(true);
    m_activation =
        connect(&m_workspace, &Workspace::applicationActivated, this, &AppTracker::appDidActivate);
    startTick();
    if (const std::optional<RunningApplication> frontmost = m_workspace.frontmostApplication())
        beginSession(*frontmost);
    emit trackingChanged();
}

void AppTracker::stopTracking()
{
    if (!m_isTracking)
        return;
    setTracking(false);
    flushCurrentSession();
    m_tickTimer.stop();
    disconnect(m_activation);
    setCurrentAppName(QString());
    setCurrentBundleID(QString());
    setSessionDuration(0);
    emit trackingChanged();
}

void AppTracker::appDidActivate(const RunningApplication& application)
{
    if (!m_isTracking)
        return;
    flushCurrentSession();
    beginSession(application);
}

void AppTracker::beginSession(const RunningApplication& application)
{
    const TimePoint start = m_clock();
    // Names come from other programs: no control characters reach a view.
    const QString name =
        StoredText::cleanName(application.name.value_or(QStringLiteral("Unknown")));
    const QString bundleID = StoredText::cleanName(application.bundleID.value_or(QString()));
    m_sessionStartTime = start;
    setSessionDuration(0);
    setCurrentAppName(name);
    setCurrentBundleID(bundleID);
    m_currentSession = AppSession{std::nullopt, bundleID, name, start, std::nullopt, 0};
    m_checkpointedSeconds = 0;
    emit sessionChanged();
}

void AppTracker::checkpointSession()
{
    if (!m_currentSession || !m_sessionStartTime)
        return;
    const TimePoint now = m_clock();
    const double elapsed = secondsBetween(*m_sessionStartTime, now);
    const bool stored = m_currentSession->id.has_value();
    if (stored ? elapsed - m_checkpointedSeconds < checkpointSeconds : elapsed < 1.0)
        return;
    // A copy: the open session itself keeps no end until it is finished.
    AppSession checkpoint = *m_currentSession;
    checkpoint.endTime = now;
    checkpoint.duration = elapsed;
    m_store.saveSession(checkpoint);
    m_checkpointedSeconds = elapsed;
    m_currentSession->id = checkpoint.id;
    if (!stored)
        emit sessionChanged(); // the exit hook needs the row id
}

void AppTracker::flushCurrentSession()
{
    if (!m_currentSession || !m_sessionStartTime)
        return;
    const double elapsed = secondsBetween(*m_sessionStartTime, m_clock());
    if (elapsed >= 1.0) {
        m_currentSession->endTime = m_clock();
        m_currentSession->duration = elapsed;
        m_store.saveSession(*m_currentSession);
    }
    m_currentSession.reset();
    m_sessionStartTime.reset();
    emit sessionChanged();
}

void AppTracker::startTick()
{
    m_tickTimer.start();
}

void AppTracker::refreshDuration()
{
    if (m_sessionStartTime)
        setSessionDuration(secondsBetween(*m_sessionStartTime, m_clock()));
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
