#pragma once

#include <QImage>
#include <QtGlobal>

// The orb's picture as it is shown while the user is away: drained of most of
// its colour and faded, so that a glance tells the clock is not running.
//
// The orb's layers hand out the same cached image for as long as nothing
// moves, so the dimmed copy is kept against the source image's cache key and
// made again only when the source changes (while the hover spring moves).
class OrbDimmer final {
public:
    // How much colour is left, how bright it stays, and how much of the
    // picture shows through.
    static constexpr qreal saturation = 0.2;
    static constexpr qreal brightness = 0.8;
    static constexpr qreal opacity = 0.7;

    // `opaque`: the window has no alpha channel that a compositor would
    // blend, so the picture keeps its alpha and is only darkened.
    const QImage& dimmed(const QImage& picture, bool opaque)
    {
        if (!m_dimmed.isNull() && picture.cacheKey() == m_sourceKey && opaque == m_opaque)
            return m_dimmed;
        m_sourceKey = picture.cacheKey();
        m_opaque = opaque;
        m_dimmed = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Premultiplied channels stay premultiplied under a weighted sum and
        // under scaling all four by one factor, so no division is needed.
        const qreal fade = opaque ? 1.0 : opacity;
        const qreal scale = brightness * fade;
        for (int y = 0; y < m_dimmed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_dimmed.scanLine(y));
            for (int x = 0; x < m_dimmed.width(); ++x) {
                const QRgb px = line[x];
                if (qAlpha(px) == 0)
                    continue;
                const qreal grey = 0.299 * qRed(px) + 0.587 * qGreen(px) + 0.114 * qBlue(px);
                auto channel = [&](int c) {
                    return qBound(0, qRound((grey + (c - grey) * saturation) * scale), 255);
                };
                line[x] = qRgba(channel(qRed(px)), channel(qGreen(px)), channel(qBlue(px)),
                                qBound(0, qRound(qAlpha(px) * fade), 255));
            }
        }
        return m_dimmed;
    }

private:
    qint64 m_sourceKey = 0;
    bool m_opaque = false;
    QImage m_dimmed;
};
