/*
 * Answers every size and pixel question from one icon, which loaded() fetches through the cache on
 * the first call and keeps in m_icon. Later calls do not reach the server, even when the fetched
 * icon was null.
 */
#include "platform/x11/X11WindowIconEngine.h"

#include <QPainter>

X11WindowIconEngine::X11WindowIconEngine(std::weak_ptr<X11WindowIconCache::Source> source,
                                         xcb_window_t window)
    : m_source(std::move(source)), m_window(window)
{}

const QIcon& X11WindowIconEngine::loaded()
{
    if (!m_icon) {
        // Without the cache (the workspace is gone) there is no server to ask.
        const std::shared_ptr<X11WindowIconCache::Source> source = m_source.lock();
        // The shared pointer from lock() keeps Source alive during the read. If the cache is
        // already gone, the null icon is kept as the final answer.
        m_icon = source ? source->cache->read(m_window) : QIcon();
    }
    return *m_icon;
}

void X11WindowIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                QIcon::State state)
{
    loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap X11WindowIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return loaded().pixmap(size, mode, state);
}

QSize X11WindowIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return loaded().actualSize(size, mode, state);
}

QList<QSize> X11WindowIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return loaded().availableSizes(mode, state);
}

bool X11WindowIconEngine::isNull()
{
    return loaded().isNull();
}

QString X11WindowIconEngine::key() const
{
    return QStringLiteral("X11WindowIconEngine");
}

QIconEngine* X11WindowIconEngine::clone() const
{
    auto* copy = new X11WindowIconEngine(m_source, m_window);
    // A copy made before the first read starts empty and does its own read later.
    copy->m_icon = m_icon;
    return copy;
}
