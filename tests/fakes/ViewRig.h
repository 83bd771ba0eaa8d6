#pragma once

#include "TrackerRig.h"
#include "today/AppActions.h"
#include "today/TodayModel.h"

// What the views are built on, wired as the program wires it: the today
// model naming and drawing applications by the desktop's rule, and the
// shared actions handing the dashboard's address straight to the desktop.
struct TodayParts {
    TodayParts(AppTracker& tracker, DataStore& store, Workspace& workspace)
        : model(
              tracker, store,
              [&workspace](const QString& id) { return workspace.applicationIcon(id); },
              [&workspace](const QString& id, const QString& stored) {
                  return workspace.applicationName(id, stored);
              }),
          actions(tracker, [&workspace](const QUrl& url) { workspace.openURL(url); })
    {}

    TodayModel model;
    AppActions actions;
};

// The tracker rig with the today model and the actions over it.
struct ViewRig : TrackerRig, TodayParts {
    explicit ViewRig(const std::function<TimePoint()>& time = {})
        : TrackerRig(time), TodayParts(tracker, store, workspace)
    {}
};
