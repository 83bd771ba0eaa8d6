#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWindow;

// Runs a piece of start-up work once the first frame of a window is on
// screen, so that the work does not hold the window back: the window is
// shown first, the work comes at the next turn of the event loop after the
// window's first expose (and its paint) has been handled. Should the window
// never be exposed (no window at all, or one kept hidden), the work runs
// after a short wait instead, so it is never lost.
class FirstFrame final : public QObject {
    Q_OBJECT
public:
    FirstFrame(QWindow* window, std::function<void()> work,
               std::chrono::milliseconds fallback = std::chrono::seconds(2),
               QObject* parent = nullptr);
    ~FirstFrame() override;

    bool isDone() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runSoon();
    void run();

    QPointer<QWindow> m_window;
    std::function<void()> m_work;
    QTimer m_fallback;
    bool m_queued = false;
    bool m_done = false;
};
