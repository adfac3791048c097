#pragma once

// A still picture of part of the screen, for panels on a desktop without a
// compositor.
//
// Implements:
// - One GetImage of the root window's area (clipped to the root) in 32-bit
//   ZPixmap form, made opaque; blurred with BoxBlur into a cairo image the
//   panel paints from. The panel keeps the sharp picture, so a new blur
//   strength needs no new picture.
//
// Not implemented:
// - Servers whose root is not drawn with 32 bits per pixel (depth 24 and 32
//   are; 15/16-bit servers are not) and servers of the other byte order: no
//   picture, the panel then shows its layers over transparency.

#include <cairo.h>

#include <memory>
#include <optional>

#include "platform/Geometry.h"
#include "backends/pixels/ArgbImage.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

using pixels::ArgbImage;

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// The area (root coordinates, whole pixels); none when it cannot be read.
// Parts outside the root stay black.
std::optional<ArgbImage> captureArea(X11Connection& conn, const Rect& area);

// `picture` blurred by `radius`, as a cairo image; null when cairo fails.
SurfacePtr blurredSurface(const ArgbImage& picture, int radius);

}  // namespace nimbra::x11
