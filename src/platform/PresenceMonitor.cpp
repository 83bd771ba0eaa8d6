#include "platform/PresenceMonitor.h"

PresenceMonitor::PresenceMonitor(QObject* parent) : QObject(parent) {}

PresenceMonitor::~PresenceMonitor() = default;

void PresenceMonitor::addSource(PresenceSource* source)
{
    if (!source || entryFor(source))
        return;
    m_entries.append(Entry{source, false});
    connect(source, &PresenceSource::away, this,
            [this, source](SteadyPoint lastUse) { sourceAway(source, lastUse); });
    connect(source, &PresenceSource::back, this,
            [this, source](SteadyPoint at) { sourceBack(source, at); });
    connect(source, &QObject::destroyed, this, [this, source] { sourceGone(source); });
    source->setSessionOpen(m_sessionOpen);
}

void PresenceMonitor::setSessionOpen(bool open)
{
    if (open == m_sessionOpen)
        return;
    m_sessionOpen = open;
    for (const Entry& entry : std::as_const(m_entries))
        entry.source->setSessionOpen(open);
}

PresenceMonitor::Entry* PresenceMonitor::entryFor(QObject* source)
{
    for (Entry& entry : m_entries) {
        if (entry.source == source)
            return &entry;
    }
    return nullptr;
}

void PresenceMonitor::sourceAway(QObject* source, SteadyPoint lastUse)
{
    Entry* entry = entryFor(source);
    // A second "away" from the same source says nothing new; a later source
    // going away while we already are cannot move a cut that has been made.
    if (!entry || entry->away)
        return;
    entry->away = true;
    if (++m_awayCount == 1) {
        m_latestBack.reset();
        emit away(lastUse);
    }
}

void PresenceMonitor::sourceBack(QObject* source, SteadyPoint at)
{
    Entry* entry = entryFor(source);
    if (!entry || !entry->away)
        return;
    entry->away = false;
    if (!m_latestBack || at > *m_latestBack)
        m_latestBack = at;
    if (--m_awayCount == 0)
        emit back(*m_latestBack);
}

void PresenceMonitor::sourceGone(QObject* source)
{
    // A source that goes away while saying "away" must not keep us away for
    // ever; it is taken as back now.
    Entry* entry = entryFor(source);
    if (!entry)
        return;
    if (entry->away)
        sourceBack(source, std::chrono::steady_clock::now());
    m_entries.removeIf([source](const Entry& e) { return e.source == source; });
}
