#pragma once

// A still picture of part of the screen, for panels on a desktop without a
// compositor.
//
// Implements:
// - One GetImage of the root window's area (clipped to the root) in 32-bit
//   ZPixmap form, made opaque, blurred with BoxBlur, returned as a cairo
//   image the panel paints from.
//
// Not implemented:
// - Servers whose root is not drawn with 32 bits per pixel (depth 24 and 32
//   are; 15/16-bit servers are not) and servers of the other byte order: no
//   picture, the panel then shows its layers over transparency.

#include <cairo.h>

#include <memory>

#include "platform/Geometry.h"
#include "platform/x11/X11Connection.h"

namespace nimbra::x11 {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// The area (root coordinates) blurred by `radius`; null when it cannot be
// read. Parts outside the root stay black.
SurfacePtr blurredSnapshot(X11Connection& conn, const Rect& area, int radius);

}  // namespace nimbra::x11
