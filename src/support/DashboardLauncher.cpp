#include "support/DashboardLauncher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qint64 waitMs = 2000;
constexpr int retryMs = 100;

} // namespace

DashboardLauncher::DashboardLauncher(OpenUrl openUrl, QString program, QStringList arguments,
                                     QObject* parent)
    : QObject(parent), m_openUrl(std::move(openUrl)), m_program(std::move(program)),
      m_arguments(std::move(arguments)), m_socket(new QTcpSocket(this)), m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &DashboardLauncher::probe);
    connect(m_socket, &QTcpSocket::connected, this, &DashboardLauncher::answered);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &DashboardLauncher::noAnswer);
}

DashboardLauncher::~DashboardLauncher() = default;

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
    m_socket->abort();
    m_socket->connectToHost(m_url.host(), quint16(m_url.port(80)));
}

void DashboardLauncher::answered()
{
    m_socket->abort();
    m_retry->stop();
    m_waiting = false;
    m_openUrl(m_url);
}

void DashboardLauncher::noAnswer()
{
    if (!m_waiting)
        return;
    if (!m_startedProgram) {
        m_startedProgram = true;
        qint64 pid = 0;
        if (QProcess::startDetached(program(), m_arguments, QString(), &pid))
            emit started(pid);
    }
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
    return QFileInfo(besideUs).isExecutable() ? besideUs : QStringLiteral("chronvel-dashboard");
}
