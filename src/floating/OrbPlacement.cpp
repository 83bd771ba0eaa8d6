#include "floating/OrbPlacement.h"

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
    if (visible) {
        const int left = visible->x();
        const int right = visible->x() + visible->width();
        if (x + detailWidth > right)
            x = right - detailWidth - gap;
        if (x < left)
            x = left + gap;
        if (y < visible->y())
            y = orb.y() + orb.height() + gap;
    }
    return {x, y, detailWidth, detailHeight};
}
