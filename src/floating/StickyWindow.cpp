#include "floating/StickyWindow.h"

#include "platform/FocusSource.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

StickyWindow::StickyWindow(QWidget& window, FocusSource& focus)
    : QObject(&window), m_window(window), m_focus(focus)
{
    window.installEventFilter(this);
}

bool StickyWindow::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* handle = m_window.windowHandle();
    if (watched == &m_window && event->type() == QEvent::Show && handle) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
        m_awaitingExpose = true;
        m_focus.showOnAllDesktops(handle);
    } else if (watched == handle && event->type() == QEvent::Expose && m_awaitingExpose &&
               handle->isExposed()) {
        m_awaitingExpose = false;
        m_focus.showOnAllDesktops(handle);
    }
    return false;
}
