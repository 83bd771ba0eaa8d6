/*
 * Decides whether this process may run, by two locks taken in turn: an abstract socket name, then
 * flock() on a file. bindSocket() says no only when heldByUser() finds a listener of the same
 * user; its other failures leave the decision to lockFile(). Descriptors that hold a lock stay
 * open for the life of the object, since closing them gives the lock up. acceptAndClose() serves
 * the probes that heldByUser() makes from later starts, and needs a running event loop.
 */
#include "app/InstanceLock.h"

#include "app/AppLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

InstanceLock::InstanceLock(const QString& directory) : m_directory(directory) {}

InstanceLock::~InstanceLock()
{
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_file >= 0)
        ::close(m_file);
}

bool InstanceLock::tryLock()
{
    return bindSocket() && lockFile();
}

bool InstanceLock::bindSocket()
{
    // Named after the user and the canonical directory, so that runs with
    // another data directory (tests, a second account) do not meet.
    const QByteArray directory = QDir(m_directory).canonicalPath().toUtf8();
    // For user 1000 the name is 9 + 4 + 1 + 40 = 54 bytes; the hash has the same length however
    // long the path is, so the name fits sun_path. canonicalPath() is empty for a missing
    // directory, so the directory has to exist by now.
    const QByteArray name = "chronvel:" + QByteArray::number(::getuid()) + ':' +
                            QCryptographicHash::hash(directory, QCryptographicHash::Sha1).toHex();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A leading NUL puts the name in the abstract namespace.
    std::memcpy(address.sun_path + 1, name.constData(), std::size_t(name.size()));
    // An abstract name is every byte within the length, so trailing zeros would count as part of
    // it: for a 54-byte name the length is 2 + 1 + 54 = 57.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());

    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        qCWarning(chronvelApp, "no socket for the instance lock: %s", std::strerror(errno));
        return true;
    }
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        // Listening lets a second start ask who holds the name.
        if (::listen(m_socket, 4) == 0) {
            m_asking = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
            QObject::connect(m_asking.get(), &QSocketNotifier::activated,
                             [this] { acceptAndClose(); });
        }
        return true;
    }
    // Kept before close(), which may overwrite errno.
    const int error = errno;
    ::close(m_socket);
    m_socket = -1;
    if (error == EADDRINUSE)
        return !heldByUser(address, length);
    qCWarning(chronvelApp, "cannot take the instance lock: %s", std::strerror(error));
    return true;
}

bool InstanceLock::heldByUser(const sockaddr_un& address, socklen_t length) const
{
    // Non-blocking, so that a full backlog makes connect() fail at once instead of holding up the
    // start.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false; // the lock file still decides
    ucred peer = {};
    socklen_t size = sizeof peer;
    const bool connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    ::close(probe);
    if (connected && peer.uid == ::getuid())
        return true;
    if (connected)
        qCWarning(chronvelApp,
                  "the instance lock's name is held by process %d of user %u; "
                  "the lock file decides",
                  int(peer.pid), unsigned(peer.uid));
    else
        qCWarning(chronvelApp, "the instance lock's name is bound by a program that does not "
                               "answer; the lock file decides");
    return false;
}

void InstanceLock::acceptAndClose()
{
    const int caller = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (caller >= 0)
        ::close(caller);
}

bool InstanceLock::lockFile()
{
    const QByteArray path =
        QDir(m_directory).filePath(QStringLiteral("chronvel.lock")).toLocal8Bit();
    // Opened without O_TRUNC: a running instance may hold the file, and its pid must survive this
    // attempt.
    m_file = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_file < 0) {
        qCWarning(chronvelApp, "cannot open %s: %s", path.constData(), std::strerror(errno));
        return true;
    }
    if (::flock(m_file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_file);
        m_file = -1;
        if (error == EWOULDBLOCK)
            return false;
        qCWarning(chronvelApp, "cannot lock %s: %s", path.constData(), std::strerror(error));
        return true;
    }
    // For people who look: who holds it. Nothing reads it back.
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    // Emptied only once the lock is held; without this, writing 99 over 12345 would leave the old
    // tail 45 on a second line.
    if (::ftruncate(m_file, 0) == 0) [[maybe_unused]]
        const ssize_t written = ::write(m_file, pid.constData(), pid.size());
    return true;
}
