#pragma once

#include <optional>

// Who is on the other end of a loopback TCP connection. TCP carries no
// credentials, but the client's socket is in the same kernel: its owner is
// asked for by the connection's two addresses (NETLINK_SOCK_DIAG, one
// socket looked up, not the whole table), and only when that is not
// available read from the table in /proc/net/tcp.
namespace PeerCredentials {

// The uid owning the client end of `connection` (a socket accepted here).
std::optional<unsigned> peerUid(int connection);

} // namespace PeerCredentials
