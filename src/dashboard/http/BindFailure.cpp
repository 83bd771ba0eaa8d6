/*
 * Turns a failed listen into a message for the user. explain() repeats the bind to get an error
 * number and picks the wording by it. For a port in use it also looks for the holder: SocketTable
 * gives the listener's inode, the links under /proc lead from the inode to a process, and the
 * process gives a name. If that trail ends early, the message just speaks of another program.
 */
#include "dashboard/http/BindFailure.h"

#include "dashboard/http/SocketTable.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Tries the bind again by hand, only to learn the error number.
int bindError(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int yes = 1;
    // Lets the bind pass over old connections still in TIME_WAIT, so that they are not reported as
    // a port in use.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int error =
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    // The error was stored first because close() may change errno. Closing also frees the port if
    // the bind worked.
    close(fd);
    return error;
}

// The name the program was started as: comm is cut at 15 characters
// ("chronvel-dashbo"), the first word of its command line is not.
std::string programName(const std::filesystem::path& process)
{
    // The words in cmdline end with a zero byte, so "/usr/bin/tool" is read alone and gives
    // "tool". It is empty for kernel threads, hence the fallback to comm.
    std::ifstream commandLine(process / "cmdline");
    std::string first;
    std::getline(commandLine, first, '\0');
    if (!first.empty())
        return std::filesystem::path(first).filename().string();
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The program whose open files include the listening socket, when this user
// may look (other users' processes are not readable, and that is fine).
std::string holderOf(int port)
{
    const auto inode = SocketTable::listenerInode(SocketTable::read(), port);
    if (!inode)
        return {};
    const std::string target = "socket:[" + std::to_string(*inode) + "]";
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        // Only the all-digit entries of /proc are processes; "self" or "net" are passed over.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdError;
        // With an error code an unreadable directory gives an empty loop instead of an exception,
        // and the search goes on with the next process.
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            // A descriptor closed since the listing gives an empty path, which does not match.
            if (std::filesystem::read_symlink(fd.path(), linkError).string() == target) {
                return programName(process.path()) + " (pid " + pid + ")";
            }
        }
    }
    return {};
}

} // namespace

std::string BindFailure::explain(int port, const std::string& executable)
{
    const int error = bindError(port);
    const std::string where = "127.0.0.1:" + std::to_string(port);
    if (error == EADDRINUSE) {
        const std::string holder = holderOf(port);
        return "cannot listen on " + where + ": the port is already in use" +
               (holder.empty() ? std::string(" by another program") : " by " + holder) + ".";
    }
    // Must come before the next test, which offers setcap: port 80 is sent to a higher port, and
    // only 1012 gets the command.
    if ((error == EACCES || error == EPERM) && port != 1012)
        return "cannot listen on " + where + ": ports below 1024 are closed to this program " +
               "but its own, 1012 (the capability it may carry is for that port only); start " +
               "with --port <number above 1023>.";
    if (error == EACCES || error == EPERM)
        return "cannot listen on " + where + ": ports below 1024 need the capability " +
               "cap_net_bind_service. Grant it with:\n  sudo setcap cap_net_bind_service=+ep " +
               executable + "\nor start with --port <number above 1023>.";
    // The second bind worked, so whatever blocked the first one has gone.
    if (error == 0)
        return "cannot listen on " + where + " (the port was busy for a moment; try again).";
    return "cannot listen on " + where + ": " + std::strerror(error) + ".";
}
