/*
 * Holds the fallbacks shared by workspaces: doing nothing for showOnAllDesktops(), and finding an
 * icon among the running applications before the installed files.
 */
#include "platform/Workspace.h"

Workspace::~Workspace() = default;

void Workspace::showOnAllDesktops(QWindow*) {}

QIcon Workspace::applicationIcon(const QString& bundleID) const
{
    if (bundleID.isEmpty())
        return {};
    for (const RunningApplication& app : runningApplications()) {
        if (app.bundleID && *app.bundleID == bundleID) {
            if (!app.icon.isNull())
                return app.icon;
            // The first match ends the search even without an icon; the installed one then serves.
            break;
        }
    }
    return installedIcon(bundleID);
}

QIcon Workspace::installedIcon(const QString& bundleID) const
{
    if (bundleID.isEmpty())
        return {};
    if (const std::optional<QString> path = applicationPath(bundleID))
        return iconForFile(*path);
    return {};
}
