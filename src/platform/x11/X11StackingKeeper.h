#pragma once

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

class QWindow;

// Keeps our unmanaged (override-redirect) windows above every window the
// window manager manages, fullscreen ones included. The window manager
// restacks its frames on every activation and leaves a window it does not
// manage where it was, under the one it raised. So whenever a managed
// window is mapped or restacked, ours are raised again, once per batch of
// events, in the order they were first kept. Only managed windows' changes
// count: our own raises, and another program's unmanaged windows doing the
// same, never start a round of raising.
class X11StackingKeeper final : public QObject {
public:
    // Through a connection of its own to this display (empty: $DISPLAY).
    explicit X11StackingKeeper(const QByteArray& displayName);
    ~X11StackingKeeper() override;

    // Before the window is mapped; a window made anew is kept again.
    void keepOnTop(QWindow* window);

private:
    void handleEvent(const xcb_generic_event_t& event);
    void raise();

    X11Connection m_connection;
    QList<xcb_window_t> m_windows;
    // Only mapped windows are raised: a compositor that sees a window
    // configured before it is mapped may give it a shadow for good
    // (xcompmgr -c).
    QSet<xcb_window_t> m_mapped;
    bool m_covered = false;
};
