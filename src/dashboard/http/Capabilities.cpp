/*
 * Gives up the process's Linux capabilities and can tell whether one is left. dropAll() works in
 * steps and stops at the first that fails, leaving the earlier ones done. Linux keeps this state
 * per thread and new threads inherit it, so the drop belongs before other threads start.
 */
#include "dashboard/http/Capabilities.h"

#include <cerrno>
#include <cstring>
#include <sys/capability.h>
#include <sys/prctl.h>

bool Capabilities::dropAll(std::string& error)
{
    // Ambient capabilities would survive an exec; clear them first.
    if (CAP_AMBIENT_SUPPORTED() && cap_reset_ambient() != 0 && errno != EINVAL) {
        error = std::string("cannot clear ambient capabilities: ") + std::strerror(errno);
        return false;
    }
    cap_t none = cap_init(); // an empty set
    if (!none) {
        error = std::string("cap_init: ") + std::strerror(errno);
        return false;
    }
    const int result = cap_set_proc(none);
    // cap_free() may change errno before the message is built.
    const int saved = errno;
    cap_free(none);
    if (result != 0) {
        error = std::string("cannot drop capabilities: ") + std::strerror(saved);
        return false;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        error = std::string("cannot set no_new_privs: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool Capabilities::holdsAny()
{
    cap_t current = cap_get_proc();
    // If the set cannot be read, the answer is the cautious one.
    if (!current)
        return true;
    cap_t none = cap_init();
    const bool any = cap_compare(current, none) != 0;
    cap_free(none);
    cap_free(current);
    return any;
}
