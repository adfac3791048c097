#pragma once

// X coordinates and the program's two other spaces, as pure functions.
//
// X: origin at the top left of the root window, y down.
// Screen space (Geometry.h): origin at the bottom left of the primary
// monitor, y up. Top-left space (accessibility reads): origin at the top left
// of the primary monitor, y down.
//
// The primary monitor's rectangle in X coordinates fixes both: with P that
// rectangle, a rectangle R in X is at
//   x = R.x - P.x,  y = (P.y + P.height) - (R.y + R.height)   in screen space,
//   x = R.x - P.x,  y = R.y - P.y                              in top-left space.

#include "platform/Geometry.h"

namespace nimbra::x11 {

inline Rect toScreenSpace(const Rect& x, const Rect& primary) {
  return Rect{x.x - primary.x, primary.maxY() - x.maxY(), x.width, x.height};
}

inline Rect fromScreenSpace(const Rect& screen, const Rect& primary) {
  return Rect{screen.x + primary.x, primary.maxY() - screen.maxY(), screen.width, screen.height};
}

inline Point toTopLeftSpace(Point x, const Rect& primary) {
  return Point{x.x - primary.x, x.y - primary.y};
}

}  // namespace nimbra::x11
