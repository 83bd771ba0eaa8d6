/*
 * Runs as a small state machine on the event loop. open() sets the deadline and calls probe(),
 * whose outcome reaches answered() or noAnswer(), either directly or through connectDone() once
 * the socket is decided. noAnswer() arms the single-shot timer, which calls probe() again.
 * m_waiting stays true from open() until one of those two ends the round, and at most one probe
 * socket with its notifier exists at a time.
 */
#include "support/DashboardLauncher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 waitMs = 2000;
constexpr int retryMs = 100;

// The owner of the IPv4 socket listening on `port` (any local address),
// from the kernel's table: "sl local rem st tx:rx tr:when retrnsmt uid ...".
std::optional<uint> listenerUid(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The table writes ports as four upper-case hex digits, so 1012 becomes "3F4" and then "03F4".
    const QByteArray wanted = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // 0A is the listening state. The size check drops the empty last line, and the heading
        // fails on its fourth word.
        if (fields.size() < 8 || fields[3] != "0A")
            continue;
        const int colon = fields[1].indexOf(':');
        if (colon > 0 && fields[1].mid(colon + 1) == wanted)
            return fields[7].toUInt();
    }
    return std::nullopt;
}

QString userName(uint uid)
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    // A zero return with found still null means the uid has no entry; that, like an error such as
    // a too small buffer, falls back to the number.
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace

DashboardLauncher::DashboardLauncher(OpenUrl openUrl, QString program, QStringList arguments,
                                     QObject* parent)
    : QObject(parent), m_openUrl(std::move(openUrl)), m_program(std::move(program)),
      m_arguments(std::move(arguments)), m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &DashboardLauncher::probe);
}

DashboardLauncher::~DashboardLauncher()
{
    // The descriptor is a plain int that no QObject parent would close.
    closeProbe();
}

void DashboardLauncher::open(const QUrl& url)
{
    if (m_waiting)
        return; // a second click while starting opens nothing twice
    m_url = url;
    m_waiting = true;
    m_startedProgram = false;
    m_deadline = QDateTime::currentMSecsSinceEpoch() + waitMs;
    probe();
}

void DashboardLauncher::probe()
{
    closeProbe();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(m_url.port(80)));
    const QByteArray host = m_url.host() == QLatin1String("localhost")
                                ? QByteArrayLiteral("127.0.0.1")
                                : m_url.host().toLatin1();
    m_probe = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Only a dotted IPv4 address parses; another host name counts as no answer and takes the same
    // start and retry path.
    if (m_probe < 0 || ::inet_pton(AF_INET, host.constData(), &address.sin_addr) != 1) {
        closeProbe();
        noAnswer();
        return;
    }
    if (::connect(m_probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        answered();
        return;
    }
    if (errno != EINPROGRESS) {
        closeProbe();
        noAnswer();
        return;
    }
    // Connecting: the socket turns writable when it is decided either way.
    m_probeWritable = new QSocketNotifier(m_probe, QSocketNotifier::Write, this);
    connect(m_probeWritable, &QSocketNotifier::activated, this, &DashboardLauncher::connectDone);
}

void DashboardLauncher::connectDone()
{
    // Writable alone does not mean connected: SO_ERROR holds the outcome, 0 for success or an
    // errno such as ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_probe, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0) {
        answered();
    } else {
        closeProbe();
        noAnswer();
    }
}

void DashboardLauncher::closeProbe()
{
    if (m_probeWritable) {
        // Switched off before the descriptor is closed, since its number can be reused at once.
        // deleteLater() is needed because connectDone() gets here from this notifier's own signal.
        m_probeWritable->setEnabled(false);
        m_probeWritable->deleteLater();
        m_probeWritable = nullptr;
    }
    if (m_probe >= 0) {
        ::close(m_probe);
        m_probe = -1;
    }
}

void DashboardLauncher::answered()
{
    closeProbe();
    m_retry->stop();
    // Cleared before the signal or callback below, so open() called from there starts a new round
    // instead of being ignored.
    m_waiting = false;
    const quint16 port = quint16(m_url.port(80));
    const auto owner = listenerUid(port);
    if (owner && *owner != getuid()) {
        // Their page would only answer 403, and the user's own dashboard
        // cannot start while the port is taken.
        const QString message =
            QStringLiteral("Port %1 is held by a program of user %2 (uid %3), so your dashboard "
                           "cannot start there.")
                .arg(port)
                .arg(userName(*owner))
                .arg(*owner);
        qWarning("%s", qPrintable(message));
        emit heldByOther(message);
        return;
    }
    m_openUrl(m_url);
}

void DashboardLauncher::noAnswer()
{
    if (!m_waiting)
        return;
    // Once per open(), on the first failed probe; later failures only retry.
    if (!m_startedProgram) {
        m_startedProgram = true;
        qint64 pid = 0;
        if (QProcess::startDetached(program(), m_arguments, QString(), &pid))
            emit started(pid);
    }
    // Retries only if the next probe is due by the deadline: 1900 ms after open() it still does,
    // at 1901 ms it gives up.
    if (QDateTime::currentMSecsSinceEpoch() + retryMs <= m_deadline) {
        m_retry->start(retryMs);
        return;
    }
    // Opened anyway: the browser's own error page says more than silence.
    m_waiting = false;
    emit failed();
    m_openUrl(m_url);
}

QString DashboardLauncher::program() const
{
    if (!m_program.isEmpty())
        return m_program;
    const QString besideUs =
        QCoreApplication::applicationDirPath() + QStringLiteral("/chronvel-dashboard");
    // A bare name leaves the search along PATH to QProcess.
    return QFileInfo(besideUs).isExecutable() ? besideUs : QStringLiteral("chronvel-dashboard");
}
