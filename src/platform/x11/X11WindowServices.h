#pragma once

#include "platform/WindowServices.h"
#include "platform/x11/X11WindowHints.h"

#include <QByteArray>
#include <memory>

class X11Connection;

// Our floating windows' requests to the X server they live on, sent through a
// connection of our own. Only windows of Qt's xcb backend have an X window;
// for any other window every request is a no-op.
class X11WindowServices final : public WindowServices {
public:
    // Through a connection the caller keeps open.
    explicit X11WindowServices(X11Connection& connection);
    // Through a connection of its own to this display (empty: $DISPLAY).
    explicit X11WindowServices(const QByteArray& displayName);
    ~X11WindowServices() override;

    void showOnAllDesktops(QWindow* window) override;
    void setInputRegion(QWindow* window, const QRegion& region) override;
    void keepFromFocus(QWindow* window) override;
    void refuseCompositorShadow(QWindow* window) override;

private:
    std::unique_ptr<X11Connection> m_ownConnection;
    X11WindowHints m_hints;
};
