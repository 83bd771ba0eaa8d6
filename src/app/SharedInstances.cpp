/*
 * Wires the shared objects together: each one's constructor arguments fetch those it builds on, so
 * these are finished before it and destroyed after it.
 */
#include "app/SharedInstances.h"

#include "app/WorkspaceChoice.h"
#include "orb/OrbWindowManager.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

// The process-wide objects, each made on first use and kept to the end.

Workspace& sharedWorkspace()
{
    // QGuiApplication has to exist by now, since chooseWorkspace() looks at its platform name.
    static const std::unique_ptr<Workspace> workspace = chooseWorkspace();
    return *workspace;
}

DataStore& DataStore::shared()
{
    static DataStore store(defaultPath(), &sharedWorkspace());
    return store;
}

AppTracker& AppTracker::shared()
{
    static AppTracker tracker(sharedWorkspace(), DataStore::shared());
    return tracker;
}

OrbWindowManager& OrbWindowManager::shared()
{
    static OrbWindowManager manager(AppTracker::shared(), DataStore::shared(), sharedWorkspace());
    return manager;
}
