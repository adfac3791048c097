#pragma once

// What a backdrop panel draws, layer by layer, with cairo.
//
// Implements, bottom to top:
// - The base: fully transparent over a compositor (which blurs behind the
//   panel where it can), or the blurred still picture of the screen,
//   opaque, when the panel shows a snapshot.
// - The glass tone (see GlassLook.h), the mist and the tint as flat
//   translucent fills, in premultiplied ARGB as cairo keeps it.
// - The sand grain: the texture tiled at its natural size from the panel's
//   top-left corner, at the grain's alpha.
// Hidden layers are skipped. Everything is composed off-screen first and
// copied to the target at once, so a repaint never shows half a stack.
//
// Not implemented:
// - Anti-aliased cut-out edges: the holes are the X shape's job.

#include <cairo.h>

#include "platform/BackdropLayers.h"

namespace nimbra::x11 {

struct PanelPicture {
  int width = 0;
  int height = 0;
  BackdropLayers layers;
  cairo_surface_t* grain = nullptr;     // none: no texture
  cairo_surface_t* snapshot = nullptr;  // none: transparent base
};

void paintPanel(cairo_t* cr, const PanelPicture& picture);

}  // namespace nimbra::x11
