#include "app/SharedInstances.h"

#include "app/PresenceWiring.h"
#include "orb/OrbWindowManager.h"
#include "platform/PlatformWorkspace.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

// The process-wide objects, each made on first use and kept to the end.

Workspace& sharedWorkspace()
{
    static const std::unique_ptr<Workspace> workspace = createPlatformWorkspace();
    return *workspace;
}

DataStore& DataStore::shared()
{
    static DataStore store(defaultPath(), &sharedWorkspace());
    return store;
}

AppTracker& AppTracker::shared()
{
    static AppTracker tracker(sharedWorkspace(), DataStore::shared(), {}, {}, &sharedPresence());
    return tracker;
}

OrbWindowManager& OrbWindowManager::shared()
{
    static OrbWindowManager manager(AppTracker::shared(), DataStore::shared(), sharedWorkspace());
    return manager;
}
