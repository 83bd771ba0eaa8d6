#pragma once

#include "dashboard/BoundedStream.h"

#include <httplib.h>

// The library's server with every connection read through a BoundedStream,
// so a request's size and arrival time are bounded as a whole. Timeouts and
// keep-alive follow the library's own settings (set_read_timeout and so on).
class GuardedHttpServer final : public httplib::Server {
public:
    GuardedHttpServer(std::size_t requestBytes, int requestMilliseconds);

private:
    bool process_and_close_socket(socket_t sock) override;

    std::size_t m_requestBytes;
    int m_requestMilliseconds;
};
