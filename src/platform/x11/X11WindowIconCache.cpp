/*
 * Hands out one lazily read icon per window and limits how many read ones the cache holds. icon()
 * only builds an Engine; the first question for size or pixels goes through loaded() to read(),
 * which records the window in m_read and fetches the icon from the X11WindowReader. Engines reach
 * the cache through a weak pointer, since views may hold icons longer than the cache lives.
 */
#include "platform/x11/X11WindowIconCache.h"

#include "platform/x11/X11WindowReader.h"

#include <QIconEngine>
#include <QPainter>
#include <optional>

class X11WindowIconCache::Engine final : public QIconEngine {
public:
    Engine(std::weak_ptr<Source> source, xcb_window_t window)
        : m_source(std::move(source)), m_window(window)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    const QIcon& loaded();

    std::weak_ptr<Source> m_source;
    xcb_window_t m_window;
    // Empty means not asked yet; a null icon inside means asked and nothing found, which is not
    // asked again.
    std::optional<QIcon> m_icon;
};

const QIcon& X11WindowIconCache::Engine::loaded()
{
    if (!m_icon) {
        // Without the cache (the focus source is gone) there is no server to ask.
        const std::shared_ptr<Source> source = m_source.lock();
        m_icon = source ? source->cache->read(m_window) : QIcon();
    }
    return *m_icon;
}

void X11WindowIconCache::Engine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                       QIcon::State state)
{
    loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap X11WindowIconCache::Engine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return loaded().pixmap(size, mode, state);
}

QSize X11WindowIconCache::Engine::actualSize(const QSize& size, QIcon::Mode mode,
                                             QIcon::State state)
{
    return loaded().actualSize(size, mode, state);
}

QList<QSize> X11WindowIconCache::Engine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return loaded().availableSizes(mode, state);
}

// Finding out whether there is an icon needs the property, so this question also triggers the
// read.
bool X11WindowIconCache::Engine::isNull()
{
    return loaded().isNull();
}

QString X11WindowIconCache::Engine::key() const
{
    return QStringLiteral("X11WindowIconCache::Engine");
}

QIconEngine* X11WindowIconCache::Engine::clone() const
{
    auto* copy = new Engine(m_source, m_window);
    // Pixels already read go along, so the copy asks the server only if the original had not.
    copy->m_icon = m_icon;
    return copy;
}

// The cache holds the only lasting shared pointer to Source, so lock() in the engines fails once
// the cache is gone. The reader is held by reference and must outlive the cache.
X11WindowIconCache::X11WindowIconCache(X11WindowReader& reader)
    : m_reader(reader), m_source(std::make_shared<Source>(Source{this}))
{}

X11WindowIconCache::~X11WindowIconCache() = default;

QIcon X11WindowIconCache::icon(xcb_window_t window)
{
    const auto cached = m_icons.constFind(window);
    if (cached != m_icons.constEnd())
        return *cached;
    const QIcon icon(new Engine(m_source, window));
    // Unread icons do not count towards the limit, so m_icons can grow past it until forget() is
    // called.
    m_icons.insert(window, icon);
    return icon;
}

// X reuses window ids, so a later window with this id must get a new engine instead of the old
// pixels.
void X11WindowIconCache::forget(xcb_window_t window)
{
    m_icons.remove(window);
    m_read.removeOne(window);
}

QIcon X11WindowIconCache::read(xcb_window_t window)
{
    // An engine copied out of an icon we dropped may ask again: it gets the
    // pixels, and the window counts as read once.
    m_read.removeOne(window);
    // The window being read is now the newest, so the loop below cannot drop it. With 32 others
    // read before, the list reaches 33 and the oldest one goes.
    m_read.append(window);
    while (m_read.size() > limit) {
        // Its pixels go once no view holds the icon; the next question for
        // the window reads the property again.
        m_icons.remove(m_read.takeFirst());
    }
    return m_reader.icon(window);
}
