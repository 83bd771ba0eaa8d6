#pragma once

#include "limits/LimitProgress.h"

// A threshold crossed today, told once.
struct LimitEvent {
    enum class Kind {
        NearLimit,    // 80 % of a limit
        LimitReached, // 100 % of a limit
        GoalReached,
    };

    Kind kind;
    LimitProgress progress;
};
