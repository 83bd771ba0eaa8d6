#pragma once

#include "limits/LimitRule.h"

#include <QString>

// Where one limit or goal stands today.
struct LimitProgress {
    LimitRule rule;
    // The category's key when the rule names a category; empty for an
    // application.
    QString category;
    // The application's name as today's totals give it (its id before it
    // was used today); empty for a category, whose name follows the language.
    QString application;
    double used = 0; // seconds today

    double amount() const { return double(rule.amount.count()); }
    // Negative once over.
    double left() const { return amount() - used; }
    double fraction() const { return used / amount(); }
    // The day stayed within the limit, or reached the goal.
    bool kept() const
    {
        return rule.kind == LimitRule::Kind::Limit ? used <= amount() : used >= amount();
    }
};
