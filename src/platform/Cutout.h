#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace nimbra {

// The shape a compatibility panel is drawn in: its bounds, plus one rounded
// rectangle per hole, filled with the even-odd rule. A point inside the bounds
// and inside an odd number of holes is clear; inside an even number (two
// overlapping holes) it is covered again. Coordinates are the panel's own.
struct Cutout {
  Rect bounds;
  std::vector<Rect> holes;
  double cornerRadius = 8;
  friend bool operator==(const Cutout&, const Cutout&) = default;
};

}  // namespace nimbra
