#include "dashboard/GuardedHttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

int milliseconds(time_t seconds, time_t microseconds)
{
    return int(seconds * 1000 + microseconds / 1000);
}

} // namespace

GuardedHttpServer::GuardedHttpServer(std::size_t requestBytes, int requestMilliseconds)
    : m_requestBytes(requestBytes), m_requestMilliseconds(requestMilliseconds)
{}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    BoundedStream stream(sock, {milliseconds(read_timeout_sec_, read_timeout_usec_),
                                milliseconds(write_timeout_sec_, write_timeout_usec_),
                                m_requestBytes, m_requestMilliseconds});
    // The connection waits for its next request in one poll: the worker
    // sleeps until the client writes or the keep-alive time is up.
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET;
         --left) {
        if (!stream.waitForRequest(milliseconds(keep_alive_timeout_sec_, 0)))
            break;
        bool closed = false;
        served = process_request(stream, left == 1, closed, nullptr);
        if (!served || closed || stream.refused())
            break;
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}
