/*
 * Finds the uid that owns the client end of an accepted IPv4 TCP connection. It reads the
 * connection's two addresses, sends one netlink query for the socket that has them the other way
 * round, and searches the text of the socket table if the query yields no uid. Addresses and ports
 * stay in network byte order until that search, which needs host order. An empty result means the
 * owner is unknown, not that there is no client.
 */
#include "dashboard/http/PeerCredentials.h"

#include "dashboard/http/SocketTable.h"

#include <arpa/inet.h>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Ends {
    sockaddr_in peer{};
    sockaddr_in self{};
};

std::optional<Ends> endsOf(int connection)
{
    Ends ends;
    socklen_t length = sizeof ends.peer;
    if (getpeername(connection, reinterpret_cast<sockaddr*>(&ends.peer), &length) != 0 ||
        ends.peer.sin_family != AF_INET)
        return std::nullopt;
    // getpeername stored the size it wrote in length, so it is set afresh for the second call.
    length = sizeof ends.self;
    if (getsockname(connection, reinterpret_cast<sockaddr*>(&ends.self), &length) != 0)
        return std::nullopt;
    return ends;
}

// One exact look-up: the socket whose source is the peer and whose
// destination is us, which is the client's own socket.
std::optional<unsigned> askKernel(const Ends& ends)
{
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    // Source and destination are as the client's socket sees them: for a client on port 50000
    // connected to port 8080 here, sport is 50000 and dport is 8080. The values are copied in
    // network order, unconverted.
    message.request.id.idiag_sport = ends.peer.sin_port;
    message.request.id.idiag_dport = ends.self.sin_port;
    message.request.id.idiag_src[0] = ends.peer.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = ends.self.sin_addr.s_addr;
    // The socket's cookie is not known, and this value tells the kernel not to compare it.
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<unsigned> uid;
    // The reply is read through an nlmsghdr pointer, so the buffer needs that type's alignment.
    alignas(nlmsghdr) char reply[1024];
    if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) == ssize_t(sizeof message)) {
        const ssize_t n = recv(fd, reply, sizeof reply, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(reply);
        // The lengths are checked before the payload is read. An error reply has another message
        // type, so it leaves uid empty and the caller goes on to the table.
        if (n >= ssize_t(sizeof(nlmsghdr)) && NLMSG_OK(header, std::size_t(n)) &&
            header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            // Both ports must match, so a socket that merely shares the client's source port is
            // not taken for it.
            if (found->id.idiag_sport == ends.peer.sin_port &&
                found->id.idiag_dport == ends.self.sin_port)
                uid = found->idiag_uid;
        }
    }
    close(fd);
    return uid;
}

} // namespace

std::optional<unsigned> PeerCredentials::peerUid(int connection)
{
    const auto ends = endsOf(connection);
    if (!ends)
        return std::nullopt;
    if (const auto uid = askKernel(*ends))
        return uid;
    // Without the kernel's socket diagnostics (a module not loaded): the table.
    return SocketTable::peerUid(SocketTable::read(),
                                {ntohl(ends->peer.sin_addr.s_addr), ntohs(ends->peer.sin_port)},
                                {ntohl(ends->self.sin_addr.s_addr), ntohs(ends->self.sin_port)});
}
