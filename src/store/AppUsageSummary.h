#pragma once

#include <QIcon>
#include <QString>
#include <optional>

class Workspace;

// One application's total for today.
struct AppUsageSummary {
    AppUsageSummary(QString bundleID, QString appName, double totalDuration, QIcon icon)
        : id(bundleID), bundleID(std::move(bundleID)), appName(std::move(appName)),
          totalDuration(totalDuration), icon(std::move(icon))
    {}

    // Fixed at creation (the fields stay plain so that lists of summaries can
    // be reassigned as a whole).
    QString id; // always equal to bundleID; lists key their rows on it
    QString bundleID;
    QString appName;
    double totalDuration; // seconds
    QIcon icon;           // null when none could be found

    // Icon of the installed application with this identity: null for the
    // empty identity (without asking the workspace) and for one that is not
    // installed. Asks the workspace anew on every call.
    static QIcon resolveIcon(const QString& bundleID, const Workspace* workspace);
};
