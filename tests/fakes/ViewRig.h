#pragma once

#include "TrackerRig.h"
#include "today/AppActions.h"
#include "today/TodayModel.h"

// What the views are built on, wired as the program wires it: the today
// model naming and drawing applications by the desktop's rule, and the
// shared actions handing the dashboard's address straight to the desktop.
struct TodayParts {
    TodayParts(AppTracker& tracker, DataStore& store, FocusSource& focus)
        : model(
              tracker, store, [&focus](const QString& id) { return focus.applicationIcon(id); },
              [&focus](const QString& id, const QString& stored) {
                  return focus.applicationName(id, stored);
              }),
          actions(tracker, [&focus](const QUrl& url) { focus.openURL(url); })
    {}

    TodayModel model;
    AppActions actions;
};

// The tracker rig with the today model and the actions over it.
struct ViewRig : TrackerRig, TodayParts {
    explicit ViewRig(const std::function<TimePoint()>& time = {})
        : TrackerRig(time), TodayParts(tracker, store, focus)
    {}
};
