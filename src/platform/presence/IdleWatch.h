#pragma once

#include <QObject>
#include <chrono>
#include <functional>

// Decides idle from samples of "time since the last input", wherever they come
// from. Past the threshold the user has been away since the last input; a
// sample showing less idle time than has passed since then means an input
// came, and the user is back at that input. An idle inhibitor (media playing)
// keeps the user present; it is asked only when the threshold is crossed.
class IdleWatch final : public QObject {
    Q_OBJECT
public:
    using SteadyPoint = std::chrono::steady_clock::time_point;
    using Answer = std::function<void(bool inhibited)>;
    // Asks whether something inhibits idleness; answers now or later.
    using InhibitQuery = std::function<void(Answer)>;

    // A zero threshold turns idle detection off.
    explicit IdleWatch(std::chrono::milliseconds threshold, QObject* parent = nullptr);

    void setInhibitQuery(InhibitQuery query) { m_inhibitQuery = std::move(query); }
    std::chrono::milliseconds threshold() const { return m_threshold; }
    bool isEnabled() const { return m_threshold.count() > 0; }
    bool isAway() const { return m_away; }

    // One reading of the time since the last input, taken at `now`.
    void sample(std::chrono::milliseconds idle, SteadyPoint now);

signals:
    void away(SteadyPoint lastUse);
    void back(SteadyPoint at);

private:
    void answer(bool inhibited, SteadyPoint lastUse, quint64 generation);

    std::chrono::milliseconds m_threshold;
    InhibitQuery m_inhibitQuery;
    bool m_away = false;
    bool m_asking = false;
    SteadyPoint m_lastUse;
    // Bumped on every input seen, so a late answer about an old idle spell is
    // dropped.
    quint64 m_generation = 0;
};
