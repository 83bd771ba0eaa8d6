/*
 * Carries a signal from its handler into the event loop through a socket pair: onSignal() writes
 * the signal's number to one end, drain() reads it from the other and quits.
 */
#include "app/SignalQuit.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1};
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

} // namespace

SignalQuit::SignalQuit(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuit::drain);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : handled)
        ::sigaction(signal, &action, nullptr);
}

SignalQuit::~SignalQuit()
{
    // The default actions come back before the descriptors close, so that onSignal() cannot write
    // to a closed or reused one.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : handled)
        ::sigaction(signal, &action, nullptr);
    for (int& fd : g_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalQuit::drain()
{
    unsigned char byte = 0;
    // The socket is non-blocking, so the loop ends once it is empty.
    while (::read(g_fds[1], &byte, 1) == 1)
        emit received(byte);
    QCoreApplication::quit();
}
