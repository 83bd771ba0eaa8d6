#pragma once

#include "categories/ConfFile.h"
#include "limits/LimitRule.h"

#include <QList>
#include <QStringView>
#include <chrono>
#include <optional>

// The [limits] and [goals] groups of Chronvel.conf:
//   [limits]
//   Games = 1h                  ; a category, by its key or either name
//   org.gnome.Terminal = 30m    ; an application, by its id
//   [goals]
//   Development = 4h 30m
// An amount is hours, minutes and seconds in that order, each optional
// ("2h", "45m", "1h30m", "90s"), from 1 s to 24 h.
class LimitSettings final {
public:
    LimitSettings() = default;
    // A line it cannot use is skipped with one warning.
    explicit LimitSettings(const ConfFile& conf);

    // Limits, then goals, each in file order; a target named twice in one
    // group keeps its last line.
    const QList<LimitRule>& rules() const { return m_rules; }

    static std::optional<std::chrono::seconds> parseAmount(QStringView text);

private:
    void readGroup(const ConfFile& conf, LimitRule::Kind kind);

    QList<LimitRule> m_rules;
};
