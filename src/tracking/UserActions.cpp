#include "tracking/UserActions.h"

#include "platform/Workspace.h"
#include "support/Dashboard.h"
#include "tracking/AppTracker.h"

void UserActions::togglePause(AppTracker& tracker)
{
    if (tracker.isTracking())
        tracker.stopTracking();
    else
        tracker.startTracking();
}

bool UserActions::openDashboard(Workspace& workspace)
{
    const QUrl url = Dashboard::url();
    return url.isValid() && workspace.openURL(url);
}
