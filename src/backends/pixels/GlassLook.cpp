/*
 * Turns a glass layer's settings into a grey wash colour and a software blur radius, both looked
 * up per material.
 */
#include "backends/pixels/GlassLook.h"

#include <algorithm>
#include <cmath>

namespace nimbra::pixels {
namespace {

struct Material {
  double density;  // share of the glass alpha the tone wash takes
  int radius;
};

Material materialLook(GlassMaterial material) {
  switch (material) {
    case GlassMaterial::underWindowBackground:
      return {0.25, 18};
    case GlassMaterial::popover:
      return {0.35, 26};
    case GlassMaterial::hudWindow:
      return {0.45, 34};
  }
  // Reached only for a value outside the three listed materials; it looks like hudWindow.
  return {0.45, 34};
}

}  // namespace

GlassLook glassLook(const BackdropLayers::Glass& glass) {
  const Material m = materialLook(glass.material);
  const bool dark = glass.appearance == AppearanceName::darkAqua;
  const double grey = dark ? 0.12 : 0.94;
  // A NaN or infinite alpha gives no wash; otherwise alpha is clamped to 0..1 and scaled by the
  // material's density, so a popover at alpha 0.8 gets a tone alpha of 0.8 × 0.35 = 0.28.
  const double alpha = std::isfinite(glass.alpha) ? std::clamp(glass.alpha, 0.0, 1.0) : 0.0;
  return GlassLook{RgbColor{grey, grey, grey, glass.hidden ? 0.0 : alpha * m.density}, m.radius};
}

}  // namespace nimbra::pixels
