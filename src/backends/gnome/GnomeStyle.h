#pragma once

// The backdrop's look as the GNOME Shell extension takes it: colours packed
// as 0xAARRGGBB (the alpha their strength), the grain's opacity and the
// blur, which the shell draws itself.

#include <cstdint>

#include "platform/BackdropLayers.h"

namespace nimbra::gnome {

struct GnomeStyle {
  std::uint32_t tint = 0;
  std::uint32_t mist = 0;
  double grain = 0;
  bool blur = false;
  double blurRadius = 0;
  friend bool operator==(const GnomeStyle&, const GnomeStyle&) = default;
};

// 0xAARRGGBB of a colour whose components are nominally 0..1 (clamped).
std::uint32_t packColour(const RgbColor& colour);
// A hidden layer sends nothing to draw (a transparent colour, no blur). The
// glass's material chooses the radius: the heavier the material, the wider.
GnomeStyle gnomeStyle(const BackdropLayers& layers);

}  // namespace nimbra::gnome
