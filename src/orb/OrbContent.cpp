#include "orb/OrbContent.h"

#include "floating/Shadow.h"
#include "floating/ViewGeometry.h"
#include "support/Symbols.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal iconSide = 22;
constexpr qreal spacing = 2;
constexpr qreal textHeight = 10;
constexpr qreal tileMargin = 5; // room for the icon's shadow
constexpr qreal stackTop = (ViewGeometry::orbSide - (iconSide + spacing + textHeight)) / 2;

// A rounded rectangle whose corners ease into the sides instead of meeting
// them at a kink, as a plain circular arc does.
QPainterPath smoothRoundedRect(const QRectF& r, qreal radius)
{
    const qreal k = radius * 1.4; // how far along each side the curve begins
    const qreal c = k * 0.3;      // the control points sit close to the corner
    QPainterPath p;
    p.moveTo(r.left() + k, r.top());
    p.lineTo(r.right() - k, r.top());
    p.cubicTo(r.right() - c, r.top(), r.right(), r.top() + c, r.right(), r.top() + k);
    p.lineTo(r.right(), r.bottom() - k);
    p.cubicTo(r.right(), r.bottom() - c, r.right() - c, r.bottom(), r.right() - k, r.bottom());
    p.lineTo(r.left() + k, r.bottom());
    p.cubicTo(r.left() + c, r.bottom(), r.left(), r.bottom() - c, r.left(), r.bottom() - k);
    p.lineTo(r.left(), r.top() + k);
    p.cubicTo(r.left(), r.top() + c, r.left() + c, r.top(), r.left() + k, r.top());
    p.closeSubpath();
    return p;
}

QFont clockFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(8);
    font.setWeight(QFont::ExtraBold); // heavy
    return font;
}

} // namespace

OrbContent::OrbContent() = default;

QRectF OrbContent::setClock(const QString& text)
{
    const QString before = m_clock.text();
    m_clock.setText(text);
    // The characters are laid out at the first paint; until then, and when
    // the clock grows a digit (it is centred, so every character moves),
    // the whole strip changes.
    if (!m_clock.hasFont() || before.size() != text.size())
        return clockArea();
    qsizetype first = 0;
    while (first < text.size() && text[first] == before[first])
        ++first;
    if (first == text.size())
        return {};
    // A pixel either side for antialiasing that reaches past a character's
    // advance; the characters beside it are drawn again, clipped, as they
    // were.
    const QRectF strip = clockArea();
    const qreal width = m_clock.size().width();
    const qreal from = 35 - width / 2 + m_clock.offsetOf(first) - 1;
    return QRectF(from, strip.top(), 35 + width / 2 + 1 - from, strip.height());
}

void OrbContent::setIcon(const QIcon& icon)
{
    m_icon = icon;
}

QRectF OrbContent::iconFrame()
{
    return {35 - iconSide / 2, stackTop, iconSide, iconSide};
}

QRectF OrbContent::area()
{
    // The clock is at most "99:59:59" wide, 8 characters of under 5 px.
    return QRectF(35 - 20, stackTop - tileMargin, 40,
                  tileMargin + iconSide + spacing + textHeight + 1);
}

QRectF OrbContent::clockArea()
{
    // A pixel above and below for a font taller than the line it is given.
    const QRectF whole = area();
    const qreal top = iconFrame().bottom() + spacing - 1;
    return QRectF(whole.left(), top, whole.width(), whole.bottom() - top);
}

void OrbContent::paint(QPainter& painter, qreal dpr)
{
    const QRectF frame = iconFrame();
    if (hasIcon()) {
        const QImage& image = m_dimmed ? m_tileDimmer.dimmed(tile(dpr), false) : tile(dpr);
        painter.drawImage(frame.topLeft() - QPointF(tileMargin, tileMargin), image);
    } else {
        const QRectF glyph(frame.center() - QPointF(9, 9), QSizeF(18, 18));
        Symbols::paint(painter, Symbols::Symbol::BoltFill, glyph,
                       QColor(0, 0, 0, m_dimmed ? 90 : 166));
    }
    // The font waits for the first paint: the font database (fontconfig
    // reading its configuration and caches) costs start-up time, and the
    // orb's window can be on screen before that.
    if (!m_clock.hasFont())
        m_clock.setFont(clockFont());
    painter.setPen(QColor(0, 0, 0, m_dimmed ? 120 : 191));
    const QSizeF size = m_clock.size();
    m_clock.draw(painter, QPointF(35 - size.width() / 2,
                                  frame.bottom() + spacing + (textHeight - size.height()) / 2));
}

// The icon fitted into its frame with its aspect kept, clipped to a rounded
// rectangle, casting a small shadow downwards.
const QImage& OrbContent::tile(qreal dpr)
{
    auto found = m_tiles.find(m_icon.cacheKey());
    if (found != m_tiles.end() && found->devicePixelRatio() == dpr)
        return *found;
    if (found == m_tiles.end() && m_tiles.size() >= maxTiles)
        m_tiles.clear();
    found = m_tiles.insert(m_icon.cacheKey(), renderTile(dpr));
    return *found;
}

QImage OrbContent::renderTile(qreal dpr) const
{
    const int px = int(std::ceil((iconSide + 2 * tileMargin) * dpr));
    QImage icon(px, px, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    icon.setDevicePixelRatio(dpr);
    {
        QPainter p(&icon);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF frame(tileMargin, tileMargin, iconSide, iconSide);
        const QPixmap pixmap = m_icon.pixmap(QSize(int(iconSide), int(iconSide)), dpr);
        QSizeF size = pixmap.deviceIndependentSize();
        size.scale(frame.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(frame.center());
        p.setClipPath(smoothRoundedRect(frame, 5));
        p.drawPixmap(target, pixmap, pixmap.rect());
    }
    QImage tile(icon.size(), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    tile.setDevicePixelRatio(dpr);
    QPainter p(&tile);
    p.drawImage(QPointF(0, 1), Shadow::cast(icon, Qt::black, 0.25, 2 * dpr));
    p.drawImage(QPointF(0, 0), icon);
    p.end();
    return tile;
}
