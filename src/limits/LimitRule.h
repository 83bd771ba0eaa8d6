#pragma once

#include <QString>
#include <chrono>

// One line of [limits] or [goals]: at most or at least so much a day of an
// application or a category.
struct LimitRule {
    enum class Kind { Limit, Goal };

    Kind kind = Kind::Limit;
    // As written: a category's key or name, else an application's id.
    QString target;
    std::chrono::seconds amount{0};

    bool operator==(const LimitRule&) const = default;
};
