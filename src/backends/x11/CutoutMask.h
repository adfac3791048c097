#pragma once

// The shape of a compatibility panel drawn for X: the panel's bounds with
// one rounded hole per clear region, filled with the even-odd rule, so two
// overlapping holes cover their common part again.
//
// Implements:
// - Drawing the shape with cairo on any surface (a 1-bit pixmap for the
//   X shape mask, an image in tests). Cut-out coordinates have their origin
//   at the panel's bottom-left corner with y growing upwards; X draws from
//   the top-left corner downwards. The holes are flipped and their corner
//   radii limited by the shared cut-out raster's rule (holesInBuffer in
//   backends/pixels/CutoutRaster.h), the one the Wayland panels draw by.
//
// Not implemented:
// - Anti-aliased edges: the mask is one bit per pixel.

#include <cairo.h>

#include "platform/Cutout.h"

namespace nimbra::x11 {

// Fills the covered part of `cutout` on `cr` with opaque white; the surface
// must start out clear. `panelHeight` is
// the panel's height in pixels.
void drawCutout(cairo_t* cr, const Cutout& cutout, double panelHeight);

}  // namespace nimbra::x11
