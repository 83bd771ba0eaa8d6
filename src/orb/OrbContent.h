#pragma once

#include "orb/ClockText.h"
#include "orb/OrbDimmer.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The middle of the orb: the tracked application's icon, or a bolt when it has
// none, above the running time of the session. The icon, clipped and with its
// shadow, is rendered once per icon and device pixel ratio and kept: the user
// switches back and forth between a few applications, and a tile is a blur.
class OrbContent final {
public:
    OrbContent();

    // A null icon shows the bolt.
    void setIcon(const QIcon& icon);
    bool hasIcon() const { return !m_icon.isNull(); }
    const QIcon& icon() const { return m_icon; }
    // Returns what the new text changes on screen, before the hover scale:
    // once a second that is the last digit or two, not the whole clock.
    QRectF setClock(const QString& text);
    const QString& clock() const { return m_clock.text(); }
    // While the user is away the icon and the clock recede with the ball.
    void setDimmed(bool dimmed) { m_dimmed = dimmed; }
    bool isDimmed() const { return m_dimmed; }

    // Paints in the orb's 70 x 70 coordinates; the painter carries the
    // hover scale.
    void paint(QPainter& painter, qreal dpr);

    // What the content covers, before the hover scale.
    static QRectF area();
    // The part of it the clock covers: all that changes from one second to
    // the next.
    static QRectF clockArea();
    static QRectF iconFrame();

private:
    const QImage& tile(qreal dpr);
    QImage renderTile(qreal dpr) const;

    // More applications than this in one run are rare; past it the kept tiles
    // are dropped and made again as they are needed.
    static constexpr qsizetype maxTiles = 32;

    QIcon m_icon;
    ClockText m_clock;
    QHash<qint64, QImage> m_tiles; // by the icon's cache key
    OrbDimmer m_tileDimmer;        // the icon drained like the ball while away
    bool m_dimmed = false;
};
