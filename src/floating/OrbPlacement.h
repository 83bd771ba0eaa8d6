#pragma once

#include "floating/ViewGeometry.h"

#include <QPoint>
#include <QRect>
#include <optional>

// Where the two floating windows go. Rectangles are screen coordinates with y
// growing downwards; `visible` is the usable area of a screen (without panels
// and docks), absent when there is no screen at all.
namespace OrbPlacement {

constexpr int orbSide = ViewGeometry::orbSide;
constexpr int detailWidth = ViewGeometry::panelWidth;
constexpr int detailHeight = ViewGeometry::panelHeight;
// Distance of the orb's far corner from the top-right corner of the area:
// the orb sits 10 px inside both edges.
constexpr int orbInset = 80;
constexpr int gap = 8;

// The orb's top-left corner at launch; the origin without a screen.
QPoint orbOrigin(const std::optional<QRect>& visible);

// The detail panel's frame for an orb at `orb`: centred above the orb, kept
// inside the area's left and right edges, and put below the orb when it would
// reach past the area's top. The bottom edge is not checked.
QRect detailFrame(const QRect& orb, const std::optional<QRect>& visible);

} // namespace OrbPlacement
