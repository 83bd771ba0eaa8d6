#include "platform/presence/IdleWatch.h"

#include <QPointer>

namespace {

// Readings are in whole milliseconds and taken a little after the input; a
// smaller drop than this is rounding, not a new input.
constexpr std::chrono::milliseconds jitter{250};

} // namespace

IdleWatch::IdleWatch(std::chrono::milliseconds threshold, QObject* parent)
    : QObject(parent), m_threshold(std::max(threshold, std::chrono::milliseconds(0)))
{}

void IdleWatch::sample(std::chrono::milliseconds idle, SteadyPoint now)
{
    if (!isEnabled())
        return;
    const SteadyPoint lastInput = now - idle;
    if (m_away) {
        if (lastInput > m_lastUse + jitter) {
            m_away = false;
            ++m_generation;
            emit back(lastInput);
        }
        return;
    }
    m_pastThreshold = idle >= m_threshold;
    if (!m_pastThreshold) {
        if (m_asking && lastInput > m_lastUse + jitter)
            ++m_generation; // input while the question was out: the answer is stale
        return;
    }
    if (m_asking)
        return;
    m_lastUse = lastInput;
    if (!m_inhibitQuery) {
        m_away = true;
        m_pastThreshold = false;
        emit away(lastInput);
        return;
    }
    m_asking = true;
    const quint64 generation = ++m_generation;
    QPointer<IdleWatch> self(this);
    m_inhibitQuery([self, lastInput, now, generation](bool inhibited) {
        if (self)
            self->answer(inhibited, lastInput, now, generation);
    });
}

void IdleWatch::answer(bool inhibited, SteadyPoint lastInput, SteadyPoint askedAt,
                       quint64 generation)
{
    m_asking = false;
    if (generation != m_generation || m_away)
        return;
    if (inhibited) {
        m_inhibitedAt = askedAt;
        return;
    }
    // Use lasted until the later of the last input and the last moment an
    // inhibitor was seen; the threshold counts from there.
    const SteadyPoint lastUse = m_inhibitedAt ? std::max(lastInput, *m_inhibitedAt) : lastInput;
    if (askedAt - lastUse < m_threshold)
        return;
    m_away = true;
    m_pastThreshold = false;
    m_lastUse = lastUse;
    emit away(lastUse);
}
