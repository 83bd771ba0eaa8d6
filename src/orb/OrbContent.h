#pragma once

#include "orb/OrbDimmer.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QStaticText>
#include <QString>

class QPainter;

// The middle of the orb: the tracked application's icon, or a bolt when it has
// none, above the running time of the session. The icon, clipped and with its
// shadow, is rendered once per icon and device pixel ratio and kept.
class OrbContent final {
public:
    OrbContent();

    // A null icon shows the bolt.
    void setIcon(const QIcon& icon);
    bool hasIcon() const { return !m_icon.isNull(); }
    const QIcon& icon() const { return m_icon; }
    void setClock(const QString& text);
    QString clock() const { return m_clock.text(); }
    // While the user is away the icon and the clock recede with the ball.
    void setDimmed(bool dimmed) { m_dimmed = dimmed; }
    bool isDimmed() const { return m_dimmed; }

    // Paints in the orb's 70 x 70 coordinates; the painter carries the
    // hover scale.
    void paint(QPainter& painter, qreal dpr);

    // What the content covers, before the hover scale.
    static QRectF area();
    static QRectF iconFrame();

private:
    const QImage& tile(qreal dpr);
    const QFont& font();

    QIcon m_icon;
    QStaticText m_clock; // laid out once per text, not on every paint
    bool m_clockLaidOut = false;
    QFont m_font;
    bool m_fontChosen = false;
    QImage m_tile;
    OrbDimmer m_tileDimmer; // the icon drained like the ball while away
    bool m_dimmed = false;
};
