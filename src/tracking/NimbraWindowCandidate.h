#pragma once

#include <cmath>
#include <cstdint>

#include "platform/PanelHost.h"
#include "platform/Workspace.h"

namespace nimbra {

// A window considered as the one the stationary backdrop orders below.
struct NimbraWindowCandidate {
  WindowNumber id = 0;
  ProcessID ownerPID = 0;
  std::int64_t layer = 0;
  double width = 0;
  double height = 0;
  double alpha = 1.0;

  double area() const { return width * height; }

  // An ordinary, visible window of a size a person works in. NaN anywhere
  // fails the comparisons and so the test.
  bool isUsableWindow() const {
    return id > 0 && layer == 0 && std::isfinite(width) && width >= 120 && std::isfinite(height) &&
           height >= 100 && std::isfinite(alpha) && alpha >= 0.05;
  }

  friend bool operator==(const NimbraWindowCandidate&, const NimbraWindowCandidate&) = default;
};

}  // namespace nimbra
