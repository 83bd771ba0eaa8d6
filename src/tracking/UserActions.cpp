/*
 * Turns a user's request into a call on the tracker, launcher or focus source, keeping only the
 * borrowed launcher pointer between calls.
 */
#include "tracking/UserActions.h"

#include "platform/FocusSource.h"
#include "support/Dashboard.h"
#include "support/DashboardLauncher.h"
#include "tracking/AppTracker.h"

namespace {

DashboardLauncher* g_launcher = nullptr;

} // namespace

void UserActions::togglePause(AppTracker& tracker)
{
    if (tracker.isTracking())
        tracker.stopTracking();
    else
        tracker.startTracking();
}

bool UserActions::openDashboard(FocusSource& focus)
{
    const QUrl url = Dashboard::url();
    if (!url.isValid())
        return false;
    if (g_launcher) {
        g_launcher->open(url);
        // True means only that the launcher was asked; how open() turns out is not passed back.
        return true;
    }
    return focus.openURL(url);
}

void UserActions::setDashboardLauncher(DashboardLauncher* launcher)
{
    g_launcher = launcher;
}
