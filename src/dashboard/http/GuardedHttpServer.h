#pragma once

#include "dashboard/http/BoundedStream.h"

#include <functional>
#include <httplib.h>

// The library's server with every connection read through a BoundedStream,
// so a request's size and arrival time are bounded as a whole. Timeouts and
// keep-alive follow the library's own settings (set_read_timeout and so on).
class GuardedHttpServer final : public httplib::Server {
public:
    // Decides from the connected socket alone, before a byte is read.
    using Admission = std::function<bool(int connection)>;

    GuardedHttpServer(std::size_t requestBytes, int requestMilliseconds, Admission admit);

    // The library listens with a backlog of 5; a burst of connections from
    // anyone would turn the owner's away. Called after binding.
    void widenBacklog(int backlog);

private:
    bool process_and_close_socket(socket_t sock) override;

    std::size_t m_requestBytes;
    int m_requestMilliseconds;
    Admission m_admit;
};
