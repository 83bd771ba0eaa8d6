#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Tells a click from a drag on a frameless window, and moves the window while
// it is dragged. A press becomes a drag once the pointer has gone the
// platform's drag distance; the window then follows the pointer itself, the
// same point of it under the pointer as at the press. Where a client cannot
// place its own windows (Wayland) the compositor moves it instead.
class WindowDrag final {
public:
    explicit WindowDrag(QWidget& window) : m_window(window) {}

    void press(const QMouseEvent& event);
    // True when the movement belongs to a drag.
    bool move(const QMouseEvent& event);
    // True when the press ends as a click: released inside, never dragged.
    bool release(const QMouseEvent& event);

private:
    static bool canPlaceItself();
    enum class State { Idle, Pressed, Dragging, Following };

    QWidget& m_window;
    State m_state = State::Idle;
    QPoint m_pressAt;     // global position of the press
    QPoint m_windowStart; // window position at the press
};
