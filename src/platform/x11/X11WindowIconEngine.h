/*
 * Declares an icon engine that holds a window id and a weak link to the icon cache, and delays
 * reading until a size, pixels or isNull() is asked for.
 */
#pragma once

#include "platform/x11/X11WindowIconCache.h"

#include <QIconEngine>
#include <memory>
#include <optional>

// An icon engine that reads a window's icon on first use and keeps it.
class X11WindowIconEngine final : public QIconEngine {
public:
    X11WindowIconEngine(std::weak_ptr<X11WindowIconCache::Source> source, xcb_window_t window);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    const QIcon& loaded();

    // Weak, so that an icon held by a view does not keep Source alive after its cache.
    std::weak_ptr<X11WindowIconCache::Source> m_source;
    xcb_window_t m_window;
    // Unset until the first read; a null icon counts as read.
    std::optional<QIcon> m_icon;
};
