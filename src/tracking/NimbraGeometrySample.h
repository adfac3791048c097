#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace nimbra {

// One reading of the geometry the compatibility overlay cuts out, in screen
// space.
struct NimbraGeometrySample {
  std::optional<Rect> focused;     // the focused window's frame
  std::vector<Rect> clearRegions;  // what the overlay keeps clear

  friend bool operator==(const NimbraGeometrySample&, const NimbraGeometrySample&) = default;
};

}  // namespace nimbra
