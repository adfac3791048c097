#pragma once

// How the glass layer of a panel is drawn on X11 and on Wayland, where no
// desktop service offers the material of the system the product came from.
//
// Implements:
// - The glass tone: a grey wash over the (compositor's or our own) blur,
//   light for the light appearance and for "follow the system", dark for the
//   dark appearance. Its opacity grows with the glass alpha; the material
//   scales it (a heavier material is a denser wash).
// - The blur radius of the software blur (X11 without a compositor):
//   heavier materials blur more.
//
// Not implemented:
// - Following the system's light or dark look when the glass has no
//   appearance of its own: that reads as light.

#include "platform/BackdropLayers.h"

namespace nimbra::pixels {

struct GlassLook {
  RgbColor tone;   // straight (not premultiplied); alpha 0 when hidden
  int blurRadius;  // pixels of the software blur on a full-size snapshot
};

GlassLook glassLook(const BackdropLayers::Glass& glass);

}  // namespace nimbra::pixels
