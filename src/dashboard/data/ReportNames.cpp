/*
 * Replaces the stored application names in a report in place. The app list, the single app and
 * both session lists go through one lookup table that lives for the call.
 */
#include "dashboard/data/ReportNames.h"

#include "platform/desktop/AppNames.h"

#include <unordered_map>

void ReportNames::show(UsageReport& report, const AppNames& names, const std::string& locale)
{
    const QString qLocale = QString::fromStdString(locale);
    // A day's sessions repeat a few applications many times: each is
    // looked up once per page.
    std::unordered_map<std::string, std::string> shown;
    const auto rename = [&](const std::string& bundleID, std::string& name) {
        // The stored name is part of the key because one bundleID can occur with several names.
        // The newline keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise share
        // a key.
        const std::string key = bundleID + '\n' + name;
        auto it = shown.find(key);
        if (it == shown.end())
            it = shown
                     .emplace(key, names
                                       .shown(QString::fromStdString(bundleID),
                                              QString::fromStdString(name), qLocale)
                                       .toStdString())
                     .first;
        name = it->second;
    };
    for (UsageReport::App& app : report.apps)
        rename(app.bundleID, app.name);
    if (report.app)
        rename(report.app->bundleID, report.app->name);
    for (std::vector<SessionRow>* rows : {&report.sessions, &report.carried}) {
        for (SessionRow& row : *rows)
            rename(row.bundleID, row.appName);
    }
}
