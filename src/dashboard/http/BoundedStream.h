#pragma once

#include <array>
#include <chrono>
#include <httplib.h>

// One connection as the server's parser reads it. The library bounds each
// line of a request, but not how many lines there are: a client could send
// header lines until memory runs out, and trickle them to hold a worker for
// good. Here a request may hand at most `requestBytes` to the parser and must
// arrive within `requestMilliseconds` of its first byte. Writing a reply
// starts the count again for the next request on the connection.
class BoundedStream final : public httplib::Stream {
public:
    struct Limits {
        int readTimeoutMilliseconds = 5000;
        int writeTimeoutMilliseconds = 10000;
        std::size_t requestBytes = 32 * 1024;
        int requestMilliseconds = 10000;
    };

    BoundedStream(int socket, Limits limits);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return m_socket; }

    // Waits at most timeoutMilliseconds for the next request to begin.
    bool waitForRequest(int timeoutMilliseconds) const;
    // True once a reply refused a request the parser could not read: the
    // rest of what the client sent cannot be trusted to start a request.
    bool refused() const { return m_refused; }

private:
    using Clock = std::chrono::steady_clock;

    bool waitFor(short events, int timeoutMilliseconds) const;

    int m_socket;
    Limits m_limits;
    std::array<char, 4096> m_buffer{};
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_inRequest = false;
    bool m_refused = false;
    std::size_t m_requestRead = 0;
    Clock::time_point m_requestDeadline;
};
