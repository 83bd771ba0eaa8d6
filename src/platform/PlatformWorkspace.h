#pragma once

#include "platform/Workspace.h"

#include <memory>

// The Workspace of the platform this program was built for; the build links
// exactly one backend that defines it.
std::unique_ptr<Workspace> createPlatformWorkspace();
