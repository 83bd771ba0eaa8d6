#pragma once

// The sizes of the two floating windows, in one place: the orb's ball and
// the detail panel shown beside it. What places, lays out or draws them reads
// these, so a change of size is one edit.
namespace ViewGeometry {

// The ball's square, in logical pixels; the orb's window is larger by the
// margin its glow and ring need (OrbLayers).
constexpr int orbSide = 70;
// The detail panel's content, without its shadow.
constexpr int panelWidth = 240;
constexpr int panelHeight = 360;

} // namespace ViewGeometry
