#pragma once

#include <string>

// Says why listening on 127.0.0.1:<port> failed, in words a user can act on:
// the port is taken (and by which program, when /proc shows it), or the
// program lacks the right to bind a port below 1024 (and the command that
// grants it).
namespace BindFailure {

std::string explain(int port, const std::string& executable);

} // namespace BindFailure
