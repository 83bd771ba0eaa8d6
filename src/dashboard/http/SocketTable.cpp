/*
 * Turns the text of /proc/net/tcp into rows and searches them, by address pair for a uid or by
 * listening port for an inode. Both searches go line by line through parseLine and stop at the
 * first match, passing over lines that do not parse. Parsed endpoints are in host byte order, so
 * the ones given to peerUid must be too. The caller hands in the text, so a search sees the table
 * as it was when read.
 */
#include "dashboard/http/SocketTable.h"

#include <arpa/inet.h>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Takes one field off the front of rest, treating a run of spaces as one separator. An empty
// result means the line has ended. Each call shortens rest, so calls must follow the order of the
// columns.
std::string_view nextField(std::string_view& rest)
{
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

template <typename T> bool parseNumber(std::string_view text, T& value, int base)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that is no digit, so "12x" is refused by requiring
    // the end to be reached.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "0100007F:1F90": the address as the kernel stores it (network order read
// as a native little-endian word), the port in plain hex.
bool parseEndpoint(std::string_view text, SocketTable::Endpoint& endpoint)
{
    const std::size_t colon = text.find(':');
    std::uint32_t raw = 0;
    if (colon != 8 || !parseNumber(text.substr(0, 8), raw, 16) ||
        !parseNumber(text.substr(colon + 1), endpoint.port, 16))
        return false;
    // On a little-endian machine "0100007F" gives 0x0100007F, which ntohl turns into 0x7F000001,
    // or 127.0.0.1.
    endpoint.address = ntohl(raw);
    return true;
}

} // namespace

std::optional<SocketTable::Row> SocketTable::parseLine(std::string_view line)
{
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
    Row row;
    std::string_view rest = line;
    const std::string_view slot = nextField(rest);
    // A data row starts with a number and a colon, such as "0:", while the heading starts with
    // "sl" and is dropped here.
    if (slot.empty() || slot.back() != ':')
        return std::nullopt;
    if (!parseEndpoint(nextField(rest), row.local) || !parseEndpoint(nextField(rest), row.remote) ||
        !parseNumber(nextField(rest), row.state, 16))
        return std::nullopt;
    nextField(rest); // queues
    nextField(rest); // timer
    nextField(rest); // retransmits
    if (!parseNumber(nextField(rest), row.uid, 10))
        return std::nullopt;
    nextField(rest); // timeout
    if (!parseNumber(nextField(rest), row.inode, 10))
        return std::nullopt;
    return row;
}

std::optional<unsigned> SocketTable::peerUid(std::string_view table, Endpoint peer, Endpoint self)
{
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const auto row = parseLine(table.substr(0, end));
        // The last line may lack a newline, and removing more than the view holds is undefined,
        // hence the cap.
        table.remove_prefix(std::min(end + 1, table.size()));
        if (row && row->local.address == peer.address && row->local.port == peer.port &&
            row->remote.address == self.address && row->remote.port == self.port)
            return row->uid;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> SocketTable::listenerInode(std::string_view table, int port)
{
    constexpr int listening = 0x0A;
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const auto row = parseLine(table.substr(0, end));
        table.remove_prefix(std::min(end + 1, table.size()));
        if (row && row->state == listening && row->local.port == port)
            return row->inode;
    }
    return std::nullopt;
}

std::string SocketTable::read()
{
    std::ifstream file("/proc/net/tcp");
    std::ostringstream text;
    // If the file cannot be opened the text stays empty, and the searches then find nothing.
    text << file.rdbuf();
    return text.str();
}

std::optional<std::uint32_t> SocketTable::parseAddress(std::string_view dotted)
{
    in_addr address{};
    // inet_pton needs a terminated string, which a view does not promise.
    if (inet_pton(AF_INET, std::string(dotted).c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}
