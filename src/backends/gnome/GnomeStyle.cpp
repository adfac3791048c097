/*
 * Turns the backdrop's layers into the style the extension draws. Each visible colour is packed
 * into 0xAARRGGBB, with its components clamped to 0..1 and rounded to 0..255. The grain's alpha is
 * clamped, and blur is switched on with a radius picked by the glass material; hidden layers keep
 * the zero defaults.
 */
#include "backends/gnome/GnomeStyle.h"

#include <algorithm>
#include <cmath>

namespace nimbra::gnome {

namespace {

// A NaN or infinite component gives 0; 0.5 gives lround(127.5) = 128, and 1.7 clamps to 1 and
// gives 255.
std::uint32_t channel(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// hudWindow falls out of the switch to 40, the widest radius.
double radiusOf(GlassMaterial material) {
  switch (material) {
    case GlassMaterial::underWindowBackground:
      return 20;
    case GlassMaterial::popover:
      return 30;
    case GlassMaterial::hudWindow:
      break;
  }
  return 40;
}

}  // namespace

std::uint32_t packColour(const RgbColor& colour) {
  return channel(colour.alpha) << 24 | channel(colour.red) << 16 | channel(colour.green) << 8 |
         channel(colour.blue);
}

GnomeStyle gnomeStyle(const BackdropLayers& layers) {
  GnomeStyle style;
  if (!layers.tint.hidden) style.tint = packColour(layers.tint.color);
  if (!layers.mist.hidden) style.mist = packColour(layers.mist.color);
  if (!layers.grain.hidden && std::isfinite(layers.grain.alpha))
    style.grain = std::clamp(layers.grain.alpha, 0.0, 1.0);
  // Glass with alpha 0 or below, or NaN (which fails the comparison), gets no blur.
  if (!layers.glass.hidden && layers.glass.alpha > 0) {
    style.blur = true;
    style.blurRadius = radiusOf(layers.glass.material);
  }
  return style;
}

}  // namespace nimbra::gnome
