#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

// Decides idle from samples of "time since the last input", wherever they come
// from. Past the threshold the user has been away since the last input; a
// sample showing less idle time than has passed since then means an input
// came, and the user is back at that input. An idle inhibitor (media playing)
// keeps the user present: it is asked on every sample past the threshold,
// each moment it is seen held counts as use, and the threshold runs again
// from the last of them once it is gone.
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
    // The last sample was past the threshold and the user not away (yet):
    // an inhibitor may be holding them present, so samples should come often.
    bool isPastThreshold() const { return m_pastThreshold; }

    // One reading of the time since the last input, taken at `now`.
    void sample(std::chrono::milliseconds idle, SteadyPoint now);

signals:
    void away(SteadyPoint lastUse);
    void back(SteadyPoint at);

private:
    void answer(bool inhibited, SteadyPoint lastInput, SteadyPoint askedAt, quint64 generation);

    std::chrono::milliseconds m_threshold;
    InhibitQuery m_inhibitQuery;
    bool m_away = false;
    bool m_asking = false;
    bool m_pastThreshold = false;
    SteadyPoint m_lastUse;
    // The last sample at which an inhibitor was held.
    std::optional<SteadyPoint> m_inhibitedAt;
    // Bumped on every input seen, so a late answer about an old idle spell is
    // dropped.
    quint64 m_generation = 0;
};
