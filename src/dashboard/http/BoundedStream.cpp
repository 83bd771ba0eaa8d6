/*
 * Carries one connection's bytes between the socket and the HTTP parser, with a timed poll before
 * each receive and send. read() serves from a small buffer, starts the request's clock on its
 * first call and counts what it hands out; write() ends the request, so the next read() starts a
 * new count. Bytes left in the buffer may belong to the next request, which is why the waits for
 * input look there before they poll.
 */
#include "dashboard/http/BoundedStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>

namespace {

void describe(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

BoundedStream::BoundedStream(int socket, Limits limits) : m_socket(socket), m_limits(limits) {}

bool BoundedStream::waitFor(short events, int timeoutMilliseconds) const
{
    pollfd entry{m_socket, events, 0};
    int ready;
    do {
        // poll() takes a negative timeout as no limit at all, so it is raised to zero.
        ready = poll(&entry, 1, std::max(timeoutMilliseconds, 0));
    } while (ready < 0 && errno == EINTR);
    // A hang-up or error counts as ready, so that the following recv() or send() reports it.
    return ready > 0 && (entry.revents & (events | POLLHUP | POLLERR)) != 0;
}

bool BoundedStream::is_readable() const
{
    if (m_begin < m_end)
        return true;
    int timeout = m_limits.readTimeoutMilliseconds;
    if (m_inRequest) {
        // Rounded up, so that a wait that ends finds the deadline passed.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(m_requestDeadline - Clock::now());
        // The shorter wait wins: with a read timeout of 5000 ms and 1200 ms left for the request,
        // it waits 1200.
        timeout = std::min<int>(timeout, int(std::max<std::int64_t>(left.count(), 0)));
    }
    return waitFor(POLLIN, timeout);
}

bool BoundedStream::is_writable() const
{
    return waitFor(POLLOUT, m_limits.writeTimeoutMilliseconds);
}

// Does not start the request's clock, so idle time between requests is not counted against the
// next one.
bool BoundedStream::waitForRequest(int timeoutMilliseconds) const
{
    return m_begin < m_end || waitFor(POLLIN, timeoutMilliseconds);
}

ssize_t BoundedStream::read(char* ptr, size_t size)
{
    if (!m_inRequest) {
        m_inRequest = true;
        m_requestRead = 0;
        m_requestDeadline = Clock::now() + std::chrono::milliseconds(m_limits.requestMilliseconds);
    }
    // Past the limit the parser sees a failed read, answers 400 and the
    // connection is closed.
    if (m_requestRead >= m_limits.requestBytes || Clock::now() >= m_requestDeadline)
        return -1;
    // With a limit of 32768 and 32000 bytes handed out, a call for 4096 gets at most 768, and the
    // call after those is refused.
    size = std::min(size, m_limits.requestBytes - m_requestRead);
    if (m_begin == m_end) {
        if (!is_readable())
            return -1;
        ssize_t received;
        do {
            received = recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
        } while (received < 0 && errno == EINTR);
        // Zero means the client closed its side. The buffer stays empty and the result goes to the
        // parser as it is.
        if (received <= 0)
            return received;
        m_begin = 0;
        m_end = std::size_t(received);
    }
    const std::size_t n = std::min(size, m_end - m_begin);
    std::memcpy(ptr, m_buffer.data() + m_begin, n);
    m_begin += n;
    m_requestRead += n;
    return ssize_t(n);
}

ssize_t BoundedStream::write(const char* ptr, size_t size)
{
    if (m_inRequest) {
        // The first write of a reply holds its status line.
        const std::string_view head(ptr, std::min<std::size_t>(size, 12));
        // Twelve characters cover the version and the status code. Once set, m_refused stays set
        // for the rest of the connection.
        for (const char* status : {"HTTP/1.1 400", "HTTP/1.1 413", "HTTP/1.1 414", "HTTP/1.1 416"})
            m_refused = m_refused || head == status;
    }
    m_inRequest = false;
    if (!is_writable())
        return -1;
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE.
        // Fewer bytes than asked may be sent, and the count is returned.
        sent = send(m_socket, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void BoundedStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // On failure ip and port keep what the caller put in them.
    if (getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        describe(address, ip, port);
}

void BoundedStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        describe(address, ip, port);
}
