#include "floating/OrbPlacement.h"

#include <algorithm>

// QRect::right() and bottom() are one less than the far edge; all the edges
// here are the far edges, x + width and y + height.

QPoint OrbPlacement::orbOrigin(const std::optional<QRect>& visible)
{
    if (!visible)
        return {0, 0};
    const int right = visible->x() + visible->width();
    return {right - orbInset, visible->y() + orbInset - orbSide};
}

QRect OrbPlacement::detailFrame(const QRect& orb, const std::optional<QRect>& visible)
{
    int x = orb.x() + orb.width() / 2 - detailWidth / 2;
    int y = orb.y() - gap - detailHeight;
    if (!visible)
        return {x, y, detailWidth, detailHeight};
    const int left = visible->x();
    const int right = visible->x() + visible->width();
    const int top = visible->y();
    const int bottom = visible->y() + visible->height();
    const int below = orb.y() + orb.height() + gap;
    if (y < top && below + detailHeight <= bottom) {
        y = below;
    } else if (y < top) {
        // Room neither above nor below (a short screen, or a large scale
        // factor): beside the orb, level with it and moved up as far as the
        // bottom edge needs, so the whole panel stays on the area. The left
        // side first, where the orb starts out.
        x = orb.x() - gap - detailWidth;
        if (x < left)
            x = orb.x() + orb.width() + gap;
        y = std::max(top, std::min(orb.y(), bottom - detailHeight));
    }
    if (x + detailWidth > right)
        x = right - detailWidth - gap;
    if (x < left)
        x = left + gap;
    return {x, y, detailWidth, detailHeight};
}
