#pragma once

#include "floating/ViewGeometry.h"

#include <QImage>
#include <QRegion>
#include <vector>

// The orb's picture without its content, back to front: a soft glow, the pulse
// ring, and the ball with its highlight and two shadows, all on one centre in
// a square larger than the ball's 70 x 70 box by a margin that holds the glow
// and the ring's widest sweep. The whole picture grows with the hover value (0 at rest,
// 1 under the pointer; a spring may carry it past both).
//
// Rendering the glow and the shadows means blurring, so finished pictures are
// kept: for each device pixel ratio and each resting hover value, one picture
// without the ring and one for every frame of the ring's cycle, made when
// first asked for. Pictures for hover values in between are made on demand
// and not kept; they are only needed while the spring moves.
class OrbLayers final {
public:
    // The ball's box: what was the whole orb before the glow had room.
    static constexpr int ballBox = ViewGeometry::orbSide;
    // Room for the ring at its widest (1.35 x 70 px, grown by hover to
    // about 103 px) and for the glow's blur; the first shadow's faintest
    // tail is cut.
    static constexpr int margin = 28;
    static constexpr int side = ballBox + 2 * margin;
    static constexpr qreal ballSize = 56;
    static constexpr int cycleMs = 1800;
    // The ring's cycle is cut into frames of equal visible change (the ring
    // grows by about half a pixel and fades by 3 % from one to the next), so
    // they come fastest, at about 23 a second, while the ring moves fastest,
    // and slow down as it eases out.
    static constexpr int ringFrames = 24;

    // Without a compositor nothing can be blended with what lies behind the
    // window: only the ball is drawn, opaque up to its outline.
    enum class Mode { Translucent, Opaque };

    struct Ring {
        qreal scale;
        qreal opacity;
    };
    // The ring at a frame of its cycle: it grows from 1.0 to 1.35 times its
    // size and fades from 0.7 to 0, easing out.
    static Ring ringAt(int frame);
    static int ringFrameAt(qint64 msSinceStart);
    // Time from msSinceStart until the next frame begins.
    static int msUntilNextFrame(qint64 msSinceStart);

    static qreal scaleFor(qreal hover) { return 1 + 0.09 * hover; }
    // The rectangle a ring frame may touch, in the square's coordinates. One
    // rectangle is also the cheapest area to repaint: a clip of
    // several rectangles sends every blit down the rasteriser's span path,
    // which measured dearer than repainting the whole 70 x 70 square.
    static QRect ringBounds(int frame, qreal hover);
    // The ball's outline, for a window shape.
    static QRegion outline(qreal hover);
    // Where the orb takes the pointer: the circle of the ball's box.
    static QRegion hitArea();
    // All the orb draws with a compositor: the circle the square holds.
    static QRegion glowArea();

    // The picture with the ring at `frame`, or without a ring for -1.
    const QImage& picture(int frame, qreal dpr, qreal hover, Mode mode);

private:
    struct Set {
        qreal dpr = 0;
        QImage back;  // glow
        QImage front; // ball, highlight, shadows
        QImage still;
        std::vector<QImage> frames;
    };
    static QImage render(int frame, qreal dpr, qreal hover, Mode mode, const Set* layers);
    static QImage glow(qreal dpr, qreal hover);
    static QImage ball(qreal dpr, qreal hover, Mode mode);
    static void paintRing(QImage& target, int frame, qreal hover);

    Set m_sets[2][2]; // [hover at rest: 0 or 1][mode]
    QImage m_transient;
};
