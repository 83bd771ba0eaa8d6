#pragma once

#include <QObject>

class QWidget;
class FocusSource;

// Keeps a floating window on every virtual desktop. Window managers forget a
// window's desktop when it is hidden, so this asks the focus source on every
// show, before the window is mapped, and once more when it is on screen: the
// window manager may still have been clearing the earlier request while it
// handled the hide before a quick show.
class StickyWindow final : public QObject {
public:
    StickyWindow(QWidget& window, FocusSource& focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    FocusSource& m_focus;
    bool m_awaitingExpose = false;
};
