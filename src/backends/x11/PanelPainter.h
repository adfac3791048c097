#pragma once

// What a backdrop panel draws, layer by layer, with cairo.
//
// Implements, bottom to top:
// - The base: fully transparent over a compositor (which blurs behind the
//   panel where it can), or the blurred still picture of the screen,
//   opaque, when the panel shows a snapshot.
// - The layers (glass tone, mist, tint, sand grain) as the shared layer
//   stack composes them into one tile (backends/pixels/LayerStack.h),
//   repeated from the panel's top-left corner over the base.
// Everything is composed off-screen first and copied to the target at once,
// so a repaint never shows half a stack.
//
// Not implemented:
// - Anti-aliased cut-out edges: the holes are the X shape's job.

#include <cairo.h>

#include "platform/BackdropLayers.h"
#include "backends/pixels/ArgbImage.h"

namespace nimbra::x11 {

struct PanelPicture {
  int width = 0;
  int height = 0;
  BackdropLayers layers;
  const pixels::ArgbImage* grain = nullptr;  // none: no texture
  cairo_surface_t* snapshot = nullptr;        // none: transparent base
};

void paintPanel(cairo_t* cr, const PanelPicture& picture);

}  // namespace nimbra::x11
