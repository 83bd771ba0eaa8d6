/*
 * Finds an application's icon through its path; an empty ID, missing workspace or unknown path
 * gives a null icon.
 */
#include "store/AppUsageSummary.h"

#include "platform/Workspace.h"

QIcon AppUsageSummary::resolveIcon(const QString& bundleID, const Workspace* workspace)
{
    if (bundleID.isEmpty() || !workspace)
        return {};
    const std::optional<QString> path = workspace->applicationPath(bundleID);
    if (!path)
        return {};
    return workspace->iconForFile(*path);
}
