/*
 * Decides from the Host header and the method alone whether a request may be answered, keeping no
 * state between calls.
 */
#include "dashboard/http/RequestPolicy.h"

#include <cctype>
#include <string>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is defined only for EOF and unsigned char values, so a negative char has to be
        // cast first.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

bool RequestPolicy::hostAllowed(std::string_view host, int port)
{
    const std::string suffix = ":" + std::to_string(port);
    // A host no longer than the suffix is refused as well, since ":8080" alone leaves no name to
    // compare.
    if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix)
        return false;
    const std::string_view name = host.substr(0, host.size() - suffix.size());
    // Host names are case-insensitive; the address is taken only as written.
    return name == "127.0.0.1" || equalsIgnoringCase(name, "localhost");
}

bool RequestPolicy::methodAllowed(std::string_view method)
{
    return method == "GET" || method == "HEAD";
}
