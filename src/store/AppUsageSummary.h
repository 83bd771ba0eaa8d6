#pragma once

#include <QString>

// One application's total for today.
struct AppUsageSummary {
    AppUsageSummary(QString bundleID, QString appName, double totalDuration)
        : id(bundleID), bundleID(std::move(bundleID)), appName(std::move(appName)),
          totalDuration(totalDuration)
    {}

    // Fixed at creation (the fields stay plain so that lists of summaries can
    // be reassigned as a whole).
    QString id; // always equal to bundleID; lists key their rows on it
    QString bundleID;
    QString appName;
    double totalDuration; // seconds
};
