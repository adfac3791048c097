#pragma once

// A compatibility panel's cut-outs drawn into its own pixels, for backends
// whose panels cannot be shaped by the display server (Wayland): the holes
// are made transparent in the buffer, with anti-aliased rounded corners.
//
// Implements:
// - The panel's geometry in buffer pixels (RasterGeometry): cut-out
//   coordinates have their origin at the panel's bottom-left corner with y
//   growing upwards, in logical units; the buffer counts pixels from its
//   top-left corner downwards, `scale` buffer pixels per logical unit.
// - holesInBuffer(): each hole flipped and scaled, its corner radius as the
//   core's shape rules give it (at most half the hole's shorter side, square
//   corners for a radius that is not positive), scaled too.
// - holeCoverage(): how much of a pixel a hole takes, from the distance of
//   the pixel's centre to the rounded rectangle's edge (a one-pixel ramp
//   across the edge), so edges and corners are smooth at any scale.
// - paintCutout(): an area of the buffer filled with the layer tile, then
//   the holes cut: each pixel keeps (1 - c) of its colour, c the holes'
//   combined coverage by the even-odd rule (two overlapping holes cover
//   their common part again: c = a + b - 2ab). Outside the cut-out's bounds
//   the panel is clear, as an X shape leaves it.
// - damageBand(): the part of the buffer that differs between two cut-outs
//   of the same bounds: the holes' extents before and after, joined. Only
//   that band is repainted and reported to the compositor when a hole moves.
//
// Not implemented:
// - Exact area coverage: the ramp is exact for straight edges, close for
//   curves.

#include <cstdint>
#include <vector>

#include "platform/Cutout.h"
#include "backends/pixels/ArgbImage.h"
#include "backends/pixels/PixelRect.h"

namespace nimbra::pixels {

struct RasterGeometry {
  int bufferWidth = 0;
  int bufferHeight = 0;
  double scale = 1;           // buffer pixels per logical unit
  double panelHeight = 0;     // logical units
  friend bool operator==(const RasterGeometry&, const RasterGeometry&) = default;
};

// A hole in buffer pixels, y down; the corner radius already limited.
struct PixelHole {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double radius = 0;
  friend bool operator==(const PixelHole&, const PixelHole&) = default;
};

std::vector<PixelHole> holesInBuffer(const Cutout& cutout, const RasterGeometry& geometry);
// The cut-out's bounds in whole buffer pixels (rounded), clipped to the buffer.
PixelRect boundsInBuffer(const Cutout& cutout, const RasterGeometry& geometry);

// 0 (the pixel at column x, row y lies outside) .. 1 (inside).
double holeCoverage(const PixelHole& hole, int x, int y);

// The pixels a hole touches, its anti-aliased rim included, clipped to the
// buffer.
PixelRect holeExtent(const PixelHole& hole, const RasterGeometry& geometry);

// Paints `area` (clipped to the buffer) as the panel with `cutout` shows it.
void paintCutout(std::uint32_t* buffer, int strideWords, const RasterGeometry& geometry,
                 const PixelRect& area, const ArgbImage& tile, const Cutout& cutout);

// The band that changes from `before` to `after`: empty when they are equal,
// the whole buffer when their bounds differ.
PixelRect damageBand(const Cutout& before, const Cutout& after, const RasterGeometry& geometry);

}  // namespace nimbra::pixels
