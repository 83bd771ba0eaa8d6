#include "dashboard/http/GuardedHttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

int milliseconds(time_t seconds, time_t microseconds)
{
    return int(seconds * 1000 + microseconds / 1000);
}

// Another user's connection gets a short refusal and is closed: nothing it
// sent is read, so it cannot hold a worker by sending slowly.
void refuse(int sock)
{
    static constexpr char reply[] = "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\n"
                                    "Content-Length: 40\r\nConnection: close\r\n\r\n"
                                    "This dashboard belongs to another user.\n";
    send(sock, reply, sizeof reply - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    shutdown(sock, SHUT_WR);
    // What has already arrived is dropped unread, so that closing sends a
    // plain end rather than a reset that could beat the reply to the client.
    char sink[4096];
    while (recv(sock, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
    close(sock);
}

} // namespace

GuardedHttpServer::GuardedHttpServer(std::size_t requestBytes, int requestMilliseconds,
                                     Admission admit)
    : m_requestBytes(requestBytes), m_requestMilliseconds(requestMilliseconds),
      m_admit(std::move(admit))
{}

void GuardedHttpServer::widenBacklog(int backlog)
{
    if (svr_sock_ != INVALID_SOCKET)
        ::listen(svr_sock_, backlog); // a listening socket takes a new backlog
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    if (m_admit && !m_admit(sock)) {
        refuse(sock);
        return false;
    }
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
