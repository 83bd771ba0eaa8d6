/*
 * Sets up and runs the HTTP side of the dashboard. The constructor registers hooks and routes
 * through install(); after that bind() has to succeed before serve(), which blocks until stop(). A
 * request first passes the pre-routing hook, which notes whether gzip is taken and asks admit(). A
 * handler then reads the range from the query, asks Usage for the data and passes it to the page
 * or export code. Last, the post-routing hook adds the common headers and compresses a body held
 * in memory. The hooks share t_gzip, which belongs to the worker's thread.
 */
#include "dashboard/Server.h"

#include "dashboard/Replies.h"
#include "dashboard/SessionExport.h"
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/ReportNames.h"
#include "dashboard/data/Usage.h"
#include "dashboard/http/BoundedPool.h"
#include "dashboard/http/GuardedHttpServer.h"
#include "dashboard/http/Gzip.h"
#include "dashboard/http/PeerCredentials.h"
#include "dashboard/http/RequestPolicy.h"
#include "dashboard/pages/Exports.h"
#include "dashboard/pages/PageFrame.h"
#include "dashboard/pages/Style.h"
#include "dashboard/pages/Views.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using httplib::Request;
using httplib::Response;

namespace {

// Whether this request's client takes gzip. The library would answer with
// brotli at its slowest setting (or gzip at zlib's default) for any client
// that offers them, so the header is taken away before it sees it and the
// answer is compressed here; a request is served on one thread throughout.
thread_local bool t_gzip = false;

// Gives nothing when DateRange does not accept the query, and the handlers answer that with 400. A
// missing parameter arrives as empty text, because get_param_value returns an empty string for it.
std::optional<DateRange> rangeOf(const Request& request)
{
    return DateRange::fromQuery(request.get_param_value("range"), request.get_param_value("date"),
                                LocalCalendar::dateOf(std::chrono::system_clock::now()));
}

QDate today()
{
    return LocalCalendar::dateOf(std::chrono::system_clock::now());
}

} // namespace

Server::Server(Usage& usage, int port, const AppNames* names) : Server(usage, port, Limits(), names)
{}

// The user id is read once, here, and the connection check compares every peer with that stored
// value. The check and the handlers hold this, so the object has to stay in place and outlive
// serve().
Server::Server(Usage& usage, int port, Limits limits, const AppNames* names)
    : m_usage(usage), m_names(names), m_port(port), m_limits(limits), m_owner(getuid()),
      m_http(std::make_unique<GuardedHttpServer>(
          limits.requestBytes, limits.requestSeconds * 1000,
          [this](int connection) { return PeerCredentials::peerUid(connection) == m_owner; }))
{
    install();
}

Server::~Server() = default;

bool Server::bind()
{
    if (!m_http->bind_to_port("127.0.0.1", m_port))
        return false;
    // Has to follow the bind, since there is no listening socket to widen before it.
    m_http->widenBacklog(m_limits.backlog);
    return true;
}

bool Server::serve()
{
    return m_http->listen_after_bind();
}

void Server::stop()
{
    m_http->stop();
}

// Returns false with the refusal already written into response, so the caller only has to stop the
// routing. The checks run in order and the first failure decides the status: 400, 421 or 405.
bool Server::admit(const Request& request, Response& response) const
{
    // Other users were turned away when they connected, before this.
    if (request.get_header_value_count("Host") > 1) {
        Replies::refuse(response, 400, "Bad Request", "A request has one Host.");
        return false;
    }
    if (!RequestPolicy::hostAllowed(request.get_header_value("Host"), m_port)) {
        Replies::refuse(response, 421, "Misdirected Request",
                        "Open the dashboard as http://127.0.0.1:" + std::to_string(m_port) +
                            "/dashboard.");
        return false;
    }
    if (!RequestPolicy::methodAllowed(request.method)) {
        response.set_header("Allow", "GET, HEAD");
        Replies::refuse(response, 405, "Method Not Allowed", "The dashboard only reads.");
        return false;
    }
    return true;
}

void Server::install()
{
    // The library calls this when it starts to listen and owns the pool it gets, so the plain new
    // is not a leak.
    m_http->new_task_queue = [this] {
        return new BoundedPool(std::size_t(m_limits.workers),
                               std::size_t(m_limits.queuedConnections));
    };
    // The library's default adds SO_REUSEPORT, which would let a second copy
    // share the port silently; only SO_REUSEADDR is wanted. TCP_NODELAY (the
    // accepted connections inherit it): an answer is written as its headers
    // and then its body, and with Nagle's rule the body waited for the
    // browser's delayed acknowledgement of the headers, 40 ms on loopback.
    m_http->set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    m_http->set_read_timeout(m_limits.readTimeoutSeconds);
    m_http->set_write_timeout(m_limits.writeTimeoutSeconds);
    m_http->set_keep_alive_timeout(m_limits.keepAliveSeconds);
    m_http->set_keep_alive_max_count(std::size_t(m_limits.keepAliveRequests));
    // Nothing here takes a body; a request that sends one is cut short (413).
    m_http->set_payload_max_length(1024);

    m_http->set_pre_routing_handler([this](const Request& request, Response& response) {
        // Comes before the routing, so that rangeOf() and today() work out their dates after it.
        LocalCalendar::followZone();
        // No answer is served in parts: the library would build every range
        // asked for (thousands on one page) in memory. The request is the
        // library's own non-const object, handed here as const.
        const_cast<Request&>(request).ranges.clear();
        // Read before the erase below, which removes the header that says what the client takes.
        t_gzip = Gzip::accepted(request.get_header_value("Accept-Encoding"));
        const_cast<Request&>(request).headers.erase("Accept-Encoding");
        return admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                        : httplib::Server::HandlerResponse::Handled;
    });
    m_http->set_post_routing_handler([](const Request&, Response& response) {
        response.set_header("Content-Security-Policy",
                            "default-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
                            "form-action 'self'");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Cache-Control", "no-store");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("Accept-Ranges", "none");
        response.set_header("Vary", "Accept-Encoding, Accept-Language");
        // A streamed export has an empty body here and is left alone; it compresses itself and
        // sets its own Content-Encoding. Compressing in both places would encode the answer twice.
        if (t_gzip && !response.body.empty()) {
            response.body = Gzip::whole(response.body);
            response.set_header("Content-Encoding", "gzip");
            // The library has measured the body already.
            response.headers.erase("Content-Length");
            response.set_header("Content-Length", std::to_string(response.body.size()));
        }
        // The thread goes on to serve other requests, so the flag must not carry over. An export
        // that is still to be streamed has its own copy of it.
        t_gzip = false;
    });
    m_http->set_error_handler([](const Request&, Response& response) {
        // Refusals and busy answers bring their own text, which must survive; only a bare status,
        // such as 404 for an unknown path, gets this page.
        if (response.body.empty())
            response.set_content(
                PageFrame::message(std::to_string(response.status), "Nothing here."),
                Replies::htmlType);
    });

    m_http->Get("/",
                [](const Request&, Response& response) { response.set_redirect("/dashboard"); });
    m_http->Get("/dashboard", [this](const Request& q, Response& r) { page(q, r); });
    m_http->Get("/dashboard/", [this](const Request& q, Response& r) { page(q, r); });
    m_http->Get("/dashboard/style.css", [](const Request&, Response& response) {
        response.set_content(Style::css(), "text/css; charset=utf-8");
    });
    const auto icon = [](const Request&, Response& response) {
        response.set_content(Style::icon(), "image/svg+xml");
    };
    m_http->Get("/dashboard/icon.svg", icon);
    m_http->Get("/favicon.ico", icon);
    // The group may match nothing, so /dashboard/app/ with no id after it also reaches appPage,
    // with an empty id.
    m_http->Get("/dashboard/app/(.*)", [this](const Request& q, Response& r) { appPage(q, r); });
    m_http->Get("/dashboard/export.csv",
                [this](const Request& q, Response& r) { sessionsExport(q, r, true); });
    m_http->Get("/api/v1/sessions",
                [this](const Request& q, Response& r) { sessionsExport(q, r, false); });
    m_http->Get("/api/v1/summary", [this](const Request& q, Response& r) { summaryApi(q, r); });
}

void Server::page(const Request& request, Response& response)
{
    const auto range = rangeOf(request);
    if (!range)
        return Replies::refuse(response, 400, "Bad Request",
                               "range is day, week, month or year; "
                               "date is yyyy-MM-dd.");
    const Labels labels = Labels::forRequest(request.get_header_value("Accept-Language"));
    UsageReport report = m_usage.summary(*range, true);
    // A busy file alone does not stop the page: a report marked stale is still shown, and only
    // without one does the client get 503.
    if (report.busy && !report.stale)
        return Replies::busy(response, false);
    if (m_names)
        ReportNames::show(report, *m_names, labels.namesLocale());
    Replies::setPage(response, Views::summary(labels, report, today()));
}

void Server::appPage(const Request& request, Response& response)
{
    const auto range = rangeOf(request);
    if (!range)
        return Replies::refuse(response, 400, "Bad Request",
                               "range is day, week, month or year; "
                               "date is yyyy-MM-dd.");
    const Labels labels = Labels::forRequest(request.get_header_value("Accept-Language"));
    // matches[1] is the id taken from the path, which the library has already percent-decoded,
    // undoing what Html::appLink did.
    UsageReport report = m_usage.application(*range, request.matches[1], 200);
    if (report.busy && !report.stale)
        return Replies::busy(response, false);
    if (m_names)
        ReportNames::show(report, *m_names, labels.namesLocale());
    Replies::setPage(response, Views::application(labels, report, today()));
}

void Server::summaryApi(const Request& request, Response& response)
{
    const auto range = rangeOf(request);
    if (!range) {
        response.status = 400;
        return response.set_content("{\"error\":\"bad range or date\"}", "application/json");
    }
    const UsageReport report = m_usage.summary(*range, false);
    // Stricter than the pages: a busy file gives 503 here even when the report is marked stale, so
    // a script does not take old figures for current ones.
    if (report.busy)
        return Replies::busy(response, true);
    response.set_content(Exports::summaryJson(report), "application/json");
}

void Server::sessionsExport(const Request& request, Response& response, bool csv)
{
    const auto range = rangeOf(request);
    if (!range) {
        response.status = 400;
        return response.set_content("bad range or date\n", "text/plain");
    }
    // Asked before the export starts, because the rows are read only after the status and headers
    // have gone out, when a 503 can no longer be sent.
    if (!m_usage.readable())
        return Replies::busy(response, !csv);
    const std::string app = request.get_param_value("app");
    if (csv)
        response.set_header("Content-Disposition",
                            "attachment; filename=\"chronvel-" +
                                range->anchor().toString(Qt::ISODate).toStdString() + ".csv\"");
    // A missing app parameter means all applications, while an empty one selects the sessions
    // stored with an empty id; has_param tells the two apart. The pointer to the local string is
    // good only during this call, and respond() copies the text.
    SessionExport::respond(m_usage, *range, request.has_param("app") ? &app : nullptr, csv, t_gzip,
                           response);
}
