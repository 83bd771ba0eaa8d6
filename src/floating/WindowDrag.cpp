#include "floating/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void WindowDrag::press(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    m_state = State::Pressed;
    m_pressAt = event.globalPosition().toPoint();
    m_windowStart = m_window.pos();
}

bool WindowDrag::move(const QMouseEvent& event)
{
    const QPoint delta = event.globalPosition().toPoint() - m_pressAt;
    switch (m_state) {
    case State::Idle:
        return false;
    case State::Pressed:
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return false;
        // The window manager takes the pointer over; no release comes back to
        // us, so the next press starts afresh. A window it does not manage
        // (override-redirect) it would not move: we follow the pointer.
        if (QWindow* handle = m_window.windowHandle();
            handle && !handle->flags().testFlag(Qt::X11BypassWindowManagerHint) &&
            handle->startSystemMove()) {
            m_state = State::Dragging;
            return true;
        }
        m_state = State::Following;
        [[fallthrough]];
    case State::Following:
        m_window.move(m_windowStart + delta);
        return true;
    case State::Dragging:
        return true;
    }
    return false;
}

bool WindowDrag::release(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    const bool click =
        m_state == State::Pressed && m_window.rect().contains(event.position().toPoint());
    m_state = State::Idle;
    return click;
}
