#pragma once

#include <cstddef>
#include <memory>
#include <string>

class AppNames;
class GuardedHttpServer;
namespace httplib {
struct Request;
struct Response;
} // namespace httplib
class Usage;

// The dashboard's HTTP side: 127.0.0.1 only, this user only, read only.
// Binding and serving are separate so the caller can drop its privileges in
// between, before the first request is read.
class Server final {
public:
    struct Limits {
        int workers = 8;
        int queuedConnections = 32;
        int backlog = 4096; // the kernel's usual somaxconn
        int readTimeoutSeconds = 5;
        int writeTimeoutSeconds = 10;
        int keepAliveSeconds = 2;
        int keepAliveRequests = 100;
        // A request line and its headers together; the library bounds each line.
        std::size_t requestBytes = 32 * 1024;
        int requestSeconds = 10;
    };

    // Pages name applications in their own language through names when
    // given, else as stored.
    Server(Usage& usage, int port, Limits limits, const AppNames* names = nullptr);
    Server(Usage& usage, int port, const AppNames* names = nullptr);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool bind();
    // Serves until stop(); returns false when the socket failed.
    bool serve();
    void stop();

private:
    void install();
    bool admit(const httplib::Request& request, httplib::Response& response) const;
    void page(const httplib::Request& request, httplib::Response& response);
    void appPage(const httplib::Request& request, httplib::Response& response);
    void summaryApi(const httplib::Request& request, httplib::Response& response);
    void sessionsExport(const httplib::Request& request, httplib::Response& response, bool csv);

    Usage& m_usage;
    const AppNames* m_names;
    int m_port;
    Limits m_limits;
    unsigned m_owner;
    std::unique_ptr<GuardedHttpServer> m_http;
};
