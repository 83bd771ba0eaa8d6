#include "app/FirstFrame.h"

#include <QEvent>
#include <QWindow>

FirstFrame::FirstFrame(QWindow* window, std::function<void()> work,
                       std::chrono::milliseconds fallback, QObject* parent)
    : QObject(parent), m_window(window), m_work(std::move(work)), m_fallback(this)
{
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &FirstFrame::run);
    if (m_window && !m_window->isExposed()) {
        m_window->installEventFilter(this);
        m_fallback.start(fallback);
    } else {
        // Already on screen, or nothing to wait for.
        runSoon();
    }
}

FirstFrame::~FirstFrame()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
        runSoon();
    return QObject::eventFilter(watched, event);
}

void FirstFrame::runSoon()
{
    if (m_queued || m_done)
        return;
    m_queued = true;
    // Not run here: the expose is still being handled. Two turns of the
    // event loop later, whatever its handling posted (the paint among it)
    // has been delivered.
    QMetaObject::invokeMethod(
        this, [this] { QMetaObject::invokeMethod(this, &FirstFrame::run, Qt::QueuedConnection); },
        Qt::QueuedConnection);
}

void FirstFrame::run()
{
    if (m_done)
        return;
    m_done = true;
    m_fallback.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_work)
        m_work();
}
