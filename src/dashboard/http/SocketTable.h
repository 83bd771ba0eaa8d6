#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The kernel's table of IPv4 TCP sockets (/proc/net/tcp), read to learn who
// is on the other end of a loopback connection: the client's socket is the
// row whose local end is the client's address and whose remote end is ours,
// and that row carries the owner's uid.
namespace SocketTable {

struct Endpoint {
    std::uint32_t address = 0; // host byte order: 127.0.0.1 is 0x7f000001
    int port = 0;
};

struct Row {
    Endpoint local;
    Endpoint remote;
    int state = 0; // 0x0A is LISTEN
    unsigned uid = 0;
    std::uint64_t inode = 0;
};

// Parses one line of the table; the heading and malformed lines give nothing.
std::optional<Row> parseLine(std::string_view line);

// The uid owning the socket whose local end is `peer` and whose remote end is
// `self`, found in the table's text.
std::optional<unsigned> peerUid(std::string_view table, Endpoint peer, Endpoint self);

// The inode of the socket listening on `port`, to name the program holding it.
std::optional<std::uint64_t> listenerInode(std::string_view table, int port);

// The current table, read whole.
std::string read();

// "127.0.0.1" to 0x7f000001; anything else gives nothing.
std::optional<std::uint32_t> parseAddress(std::string_view dotted);

} // namespace SocketTable
