#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

class QSocketNotifier;
class QTimer;

// Opens the dashboard so that the button always works: when something
// answers at the dashboard's address it is opened at once; otherwise
// chronvel-dashboard is started and the address is opened as soon as it
// answers, waiting at most two seconds (then it is opened anyway, and
// failed() says nothing answered). Never blocks the caller's thread.
// The probe is a plain non-blocking connect to the address's IPv4 loopback
// port: the program then needs no network library for one button. What
// answers must belong to this user (the kernel's socket table names the
// listener's owner): another user's program on the port is not opened, and
// heldByOther() says whose it is.
class DashboardLauncher final : public QObject {
    Q_OBJECT
public:
    using OpenUrl = std::function<void(const QUrl&)>;

    // program: the dashboard executable; empty means chronvel-dashboard next
    // to this program, else on PATH.
    explicit DashboardLauncher(OpenUrl openUrl, QString program = {}, QStringList arguments = {},
                               QObject* parent = nullptr);
    ~DashboardLauncher() override;

    void open(const QUrl& url);
    bool isWaiting() const { return m_waiting; }

signals:
    void started(qint64 pid);
    void failed();
    void heldByOther(const QString& message);

private:
    void probe();
    void connectDone();
    void closeProbe();
    void answered();
    void noAnswer();
    QString program() const;

    OpenUrl m_openUrl;
    QString m_program;
    QStringList m_arguments;
    QUrl m_url;
    int m_probe = -1; // the connecting socket, or -1
    QSocketNotifier* m_probeWritable = nullptr;
    QTimer* m_retry;
    qint64 m_deadline = 0;
    bool m_startedProgram = false;
    bool m_waiting = false;
};
