#pragma once

#include <QString>
#include <memory>
#include <sys/socket.h>

class QSocketNotifier;
struct sockaddr_un;

// One Chronvel per user and data directory. The lock is an abstract Unix
// socket named after the directory: the kernel frees it when the process
// dies, however it dies, and no file can fake it, hold it or delete it. The
// name is predictable, so any local program can bind it first: a name found
// taken counts only when what listens there is this user's (the kernel
// tells the peer's uid on connecting); otherwise it is a squatter and the
// lock file decides alone. That file, next to the database in the user's
// own folder, is held with flock() (freed the same way); what it contains
// plays no part.
class InstanceLock final {
public:
    explicit InstanceLock(const QString& directory);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another instance holds the lock. A lock that cannot be
    // taken for any other reason lets the program run (and says so).
    bool tryLock();

private:
    bool bindSocket();
    // After EADDRINUSE: whether the name is held by this user.
    bool heldByUser(const sockaddr_un& address, socklen_t length) const;
    void acceptAndClose();
    bool lockFile();

    QString m_directory;
    int m_socket = -1;
    // Callers that asked who holds the name are let go at once, so they
    // never fill the backlog.
    std::unique_ptr<QSocketNotifier> m_asking;
    int m_file = -1;
};
