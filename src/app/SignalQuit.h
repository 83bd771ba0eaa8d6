#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C) into an orderly
// QCoreApplication::quit(), so the open session is stored as on a quit from
// the menu. The handler only writes one byte to a socket pair; the quit runs
// in the event loop.
class SignalQuit final : public QObject {
    Q_OBJECT
public:
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

signals:
    void received(int signal);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
