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

// The detail panel's frame for an orb at `orb`: centred above the orb, or
// below it when it would reach past the area's top; when it fits neither
// above nor below, beside the orb (left, else right), level with it but kept
// above the area's bottom. Always kept inside the area's left and right
// edges; an area shorter than the panel keeps its top edge.
QRect detailFrame(const QRect& orb, const std::optional<QRect>& visible);

} // namespace OrbPlacement
