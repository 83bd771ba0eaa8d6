#pragma once

#include <QString>

// One Chronvel per user and data directory. The lock is an abstract Unix
// socket named after the directory: the kernel frees it when the process
// dies, however it dies, and no file can fake it, hold it or delete it. The
// lock file next to the database is also held with flock() (freed the same
// way), for systems without abstract sockets and for people who look for it;
// what the file contains plays no part.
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
    bool lockFile();

    QString m_directory;
    int m_socket = -1;
    int m_file = -1;
};
