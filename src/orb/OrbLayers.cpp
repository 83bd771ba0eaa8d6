/*
 * Renders the orb's pictures and works out the timing of its ring. A picture is served from a
 * cache when the hover value is exactly 0 or 1; otherwise it is drawn anew from glow, ring and
 * ball. The timing functions share one table of frame starts, found by inverting the easing curve.
 * Painting and repaint bounds take the ring's size from the same two scale functions, so a change
 * to either moves both.
 */
#include "orb/OrbLayers.h"

#include "floating/Shadow.h"
#include "support/Colors.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qreal centre = OrbLayers::side / 2.0;
constexpr qreal ringDiameter = OrbLayers::ballSize + 14;
constexpr qreal glowDiameter = OrbLayers::ballSize + 22;
constexpr qreal ringWidth = 1.5;

// A transparent square of the orb's side plus a margin on every side, for
// layers whose blur spreads past the square; painters on it work in the
// square's coordinates.
QImage canvas(qreal dpr, int margin)
{
    // Rounding up keeps the partial device pixel of a fractional ratio: 126 x 1.25 = 157.5 gives
    // 158. crop() rounds its size the same way, so a cropped layer matches a canvas without
    // margin.
    const int px = int(std::ceil((OrbLayers::side + 2 * margin) * dpr));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    return image;
}

QImage crop(const QImage& image, qreal dpr, int margin)
{
    const int offset = int(std::lround(margin * dpr));
    const int px = int(std::ceil(OrbLayers::side * dpr));
    QImage out = image.copy(offset, offset, px, px);
    out.setDevicePixelRatio(dpr);
    return out;
}

void scaleAboutCentre(QPainter& p, int margin, qreal scale)
{
    // The last call acts first on a point: the centre moves to 0, is scaled there, and lands on
    // margin + centre whatever the scale.
    p.translate(margin + centre, margin + centre);
    p.scale(scale, scale);
    p.translate(-centre, -centre);
}

// Draws `layer` over `target` moved down by `down` logical pixels.
void over(QImage& target, const QImage& layer, qreal down)
{
    QPainter p(&target);
    p.drawImage(QPointF(0, down), layer);
}

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

const QEasingCurve& ringEasing()
{
    static const QEasingCurve curve = easeOut();
    return curve;
}

// When, within the cycle, each frame begins: where the eased progress
// reaches frame / ringFrames.
const std::array<int, OrbLayers::ringFrames + 1>& frameStarts()
{
    // Built once, on first use. The curve only rises, so 40 halvings close in on the moment it
    // reaches `wanted`; rounding up takes the first whole millisecond at or after it.
    static const auto starts = [] {
        std::array<int, OrbLayers::ringFrames + 1> t{};
        for (int frame = 0; frame <= OrbLayers::ringFrames; ++frame) {
            const qreal wanted = qreal(frame) / OrbLayers::ringFrames;
            qreal lo = 0, hi = 1;
            for (int i = 0; i < 40; ++i) {
                const qreal mid = (lo + hi) / 2;
                (ringEasing().valueForProgress(mid) < wanted ? lo : hi) = mid;
            }
            t[size_t(frame)] = int(std::ceil(hi * OrbLayers::cycleMs));
        }
        return t;
    }();
    return starts;
}

} // namespace

OrbLayers::Ring OrbLayers::ringAt(int frame)
{
    // Frame 12 gives scale 1.175 and opacity 0.35; frame 23, the last, still shows faintly at
    // about 0.03.
    const qreal progress = qreal(frame) / ringFrames;
    return {1.0 + 0.35 * progress, 0.7 * (1.0 - progress)};
}

int OrbLayers::ringFrameAt(qint64 msSinceStart)
{
    // The second modulo brings negative times into the cycle: -1 becomes 1799.
    const int ms = int(((msSinceStart % cycleMs) + cycleMs) % cycleMs);
    const auto& starts = frameStarts();
    const auto next = std::upper_bound(starts.begin(), starts.end(), ms);
    // The clamp is needed at 0 ms: the bisection ends just above 0, so the table's first entry is
    // rounded up to 1 and the index comes out as -1, which must mean frame 0.
    return std::clamp(int(next - starts.begin()) - 1, 0, ringFrames - 1);
}

int OrbLayers::msUntilNextFrame(qint64 msSinceStart)
{
    const int ms = int(((msSinceStart % cycleMs) + cycleMs) % cycleMs);
    const int frame = ringFrameAt(msSinceStart);
    // The last frame lasts until the cycle wraps: at 1799 ms the wait is 1 ms.
    const int next = frame + 1 < ringFrames ? frameStarts()[size_t(frame + 1)] : cycleMs;
    return std::max(1, next - ms);
}

QRect OrbLayers::ringBounds(int frame, qreal hover)
{
    if (frame < 0)
        return {};
    const Ring ring = ringAt(frame);
    const qreal scale = ring.scale * scaleFor(hover);
    // Half the pen lies outside the ring's radius and is scaled with it. At frame 0 and rest this
    // is 35.75 + 1.5 = 37.25, which aligns outwards to a 76 px square.
    const qreal outer = (ringDiameter + ringWidth) / 2 * scale + 1.5; // antialiasing
    return QRectF(centre - outer, centre - outer, 2 * outer, 2 * outer)
        .toAlignedRect()
        .intersected(QRect(0, 0, side, side));
}

QRegion OrbLayers::outline(qreal hover)
{
    const qreal r = ballSize / 2 * scaleFor(hover);
    // Aligning outwards keeps the shape from being smaller than the ball: 56 px wide at rest, and
    // 61.04 px becomes 62 at full hover.
    return QRegion(QRectF(centre - r, centre - r, 2 * r, 2 * r).toAlignedRect(), QRegion::Ellipse);
}

QRegion OrbLayers::hitArea()
{
    // Independent of the hover value; the ball at full hover, about 61 px across, still fits in
    // this 70 px circle.
    return QRegion(QRect(margin, margin, ballBox, ballBox), QRegion::Ellipse);
}

QRegion OrbLayers::glowArea()
{
    return QRegion(QRect(0, 0, side, side), QRegion::Ellipse);
}

const QImage& OrbLayers::picture(int frame, qreal dpr, qreal hover, Mode mode)
{
    // The comparison is exact, so a spring that stops merely near 0 or 1 would have every picture
    // rendered again. The transient image is overwritten by the next such call.
    const bool resting = hover == 0.0 || hover == 1.0;
    if (!resting) {
        m_transient = render(frame, dpr, hover, mode, nullptr);
        return m_transient;
    }
    Set& set = m_sets[hover == 1.0][mode == Mode::Opaque];
    // A new set's ratio is 0, so its first use fills it. A changed ratio drops all its pictures,
    // and references handed out earlier then show the new ones or dangle.
    if (set.dpr != dpr) {
        set = Set{dpr, glow(dpr, hover), ball(dpr, hover, mode), {}, {}};
        set.frames.resize(ringFrames);
    }
    if (frame < 0 || mode == Mode::Opaque) {
        if (set.still.isNull())
            set.still = render(-1, dpr, hover, mode, &set);
        return set.still;
    }
    QImage& image = set.frames[size_t(frame % ringFrames)];
    if (image.isNull())
        image = render(frame, dpr, hover, mode, &set);
    return image;
}

QImage OrbLayers::render(int frame, qreal dpr, qreal hover, Mode mode, const Set* layers)
{
    QImage image = canvas(dpr, 0);
    if (mode == Mode::Translucent) {
        over(image, layers ? layers->back : glow(dpr, hover), 0);
        if (frame >= 0)
            paintRing(image, frame, hover);
    }
    // The ball goes on last, so it and its shadows lie over the glow and the ring.
    over(image, layers ? layers->front : ball(dpr, hover, mode), 0);
    return image;
}

QImage OrbLayers::glow(qreal dpr, qreal hover)
{
    const qreal scale = scaleFor(hover);
    constexpr int margin = 24;
    QImage disc = canvas(dpr, margin);
    {
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        scaleAboutCentre(p, margin, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(centre, centre), glowDiameter / 2, glowDiameter / 2);
    }
    // The black disc is only a silhouette; just its shadow is returned. The blur is multiplied by
    // the ratio because it works on device pixels.
    return crop(Shadow::cast(disc, Colors::pulse(), 0.18, 6 * scale * dpr), dpr, margin);
}

void OrbLayers::paintRing(QImage& target, int frame, qreal hover)
{
    const Ring ring = ringAt(frame);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    scaleAboutCentre(p, 0, scaleFor(hover) * ring.scale);
    QColor colour = Colors::pulse();
    colour.setAlphaF(float(ring.opacity));
    p.setPen(QPen(colour, ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(centre, centre), ringDiameter / 2, ringDiameter / 2);
}

QImage OrbLayers::ball(qreal dpr, qreal hover, Mode mode)
{
    const qreal scale = scaleFor(hover);
    // The widest shadow reaches about three standard deviations out.
    const int margin = mode == Mode::Opaque ? 0 : 64;
    QImage image = canvas(dpr, margin);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        scaleAboutCentre(p, margin, scale);
        const QRectF box(centre - ballSize / 2, centre - ballSize / 2, ballSize, ballSize);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0.0, Colors::fromHex(u"#FFE033"));
        fill.setColorAt(0.5, Colors::fromHex(u"#FFCC00"));
        fill.setColorAt(1.0, Colors::fromHex(u"#FF9F00"));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // A window shape has a hard edge: paint past it so it cuts through
        // solid colour rather than through the antialiased rim.
        if (mode == Mode::Opaque)
            p.drawEllipse(box.adjusted(-1.5, -1.5, 1.5, 1.5));
        p.drawEllipse(box);
        QRadialGradient shine(box.x() + 0.35 * ballSize, box.y() + 0.25 * ballSize,
                              ballSize * 0.55);
        shine.setColorAt(0, QColor(255, 255, 255, 115));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(shine);
        p.drawEllipse(box);
    }
    if (mode == Mode::Opaque)
        return image;

    // The first blur widens from 10 at rest to 18 under the pointer, before scaling.
    const qreal firstRadius = 10 + 8 * hover;
    const QImage first = Shadow::cast(image, Colors::pulse(), 0.55, firstRadius * scale * dpr);
    QImage lit = canvas(dpr, margin);
    over(lit, first, 2 * scale);
    over(lit, image, 0);
    // Cast from the ball together with its first shadow, so the order of these steps matters.
    const QImage second = Shadow::cast(lit, Colors::fromHex(u"#FF9F00"), 0.3, 4 * scale * dpr);
    QImage result = canvas(dpr, margin);
    over(result, second, 4 * scale);
    over(result, lit, 0);
    return crop(result, dpr, margin);
}
