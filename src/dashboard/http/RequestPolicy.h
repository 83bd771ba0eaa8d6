#pragma once

#include <string_view>

// Who may ask, and how. The answers are plain functions of the request's
// parts so they can be checked case by case.
namespace RequestPolicy {

// The Host header must name this server as the browser reached it:
// "127.0.0.1:<port>" or "localhost:<port>". Anything else (another name that
// resolves here, as in DNS rebinding, or no port) is refused with 421.
bool hostAllowed(std::string_view host, int port);

// Only reading: GET and HEAD; everything else is 405.
bool methodAllowed(std::string_view method);

} // namespace RequestPolicy
