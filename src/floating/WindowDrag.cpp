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
        // Where a window can place itself it follows the pointer itself, from
        // the press on: a move handed to the window manager starts from where
        // the pointer is once the drag is recognised (leaving the ball behind
        // by that distance), meets the manager's edge resistance, and drops
        // the last movement of a quick flick. Only where a client cannot
        // place its windows (Wayland) does the compositor move it; no release
        // comes back then, so the next press starts afresh. A window the
        // manager does not manage (override-redirect) it would not move.
        if (QWindow* handle = m_window.windowHandle();
            !canPlaceItself() && handle &&
            !handle->flags().testFlag(Qt::X11BypassWindowManagerHint) &&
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

bool WindowDrag::canPlaceItself()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool WindowDrag::release(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    const bool click =
        m_state == State::Pressed && m_window.rect().contains(event.position().toPoint());
    // The release can be further on than the last motion reported.
    if (m_state == State::Following)
        m_window.move(m_windowStart + event.globalPosition().toPoint() - m_pressAt);
    m_state = State::Idle;
    return click;
}
