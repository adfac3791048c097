/*
 * Three strength curves turn a slider value into an opacity. Each one first turns NaN and the
 * infinities into 0.
 */
#include "model/NimbraIntensity.h"

#include <algorithm>
#include <cmath>

namespace nimbra::NimbraIntensity {

double clamped(double x) {
  if (!std::isfinite(x)) return 0;
  return std::clamp(x, 0.0, 1.0);
}

double fogOpacity(double x) {
  const double c = clamped(x);
  return c * c * (3 - 2 * c);
}

double blurOpacity(double x) {
  if (!std::isfinite(x) || x < 0) return 0;
  if (x >= 1) return 1;
  return std::min(1.8 * x, 1.0);
}

}  // namespace nimbra::NimbraIntensity
