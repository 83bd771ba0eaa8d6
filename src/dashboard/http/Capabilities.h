#pragma once

#include <string>

// The binary may carry cap_net_bind_service (granted by the package) so it can
// listen on a port below 1024. It needs it for bind() and for nothing after.
namespace Capabilities {

// Clears every capability (effective, permitted, inheritable, ambient) and
// forbids gaining new privileges. Returns false with the reason on failure.
bool dropAll(std::string& error);

// Whether the process still holds any capability (for the start-up check).
bool holdsAny();

} // namespace Capabilities
