#pragma once

#include <optional>
#include <string>
#include <variant>

#include "model/RgbColor.h"
#include "platform/BackdropLayers.h"
#include "platform/SettingsStore.h"

namespace nimbra {

// A colour with a value for light and one for dark interfaces.
struct AdaptiveColor {
  RgbColor light;
  RgbColor dark;
  friend bool operator==(const AdaptiveColor&, const AdaptiveColor&) = default;
};

// A theme colour as handed to a view: fixed, when the user forced light or
// dark, or still adaptive, to be resolved against the appearance it is drawn
// in each time it is drawn (so it follows the desktop without being asked for
// again).
class ThemeColor {
 public:
  static ThemeColor fixed(RgbColor color) { return ThemeColor(color); }
  static ThemeColor dynamic(AdaptiveColor pair) { return ThemeColor(pair); }

  bool isDynamic() const { return std::holds_alternative<AdaptiveColor>(value_); }
  // The colour for a view drawn in `drawing`: dark aqua gives the dark value;
  // aqua, or no appearance at all, the light value. A fixed colour ignores it.
  RgbColor resolve(std::optional<AppearanceName> drawing) const;

  friend bool operator==(const ThemeColor&, const ThemeColor&) = default;

 private:
  explicit ThemeColor(std::variant<RgbColor, AdaptiveColor> value) : value_(value) {}
  std::variant<RgbColor, AdaptiveColor> value_;
};

// Makes a theme colour from the stored interface appearance, read afresh from
// `store` (the program's own domain; null reads as nothing stored): "Light"
// fixes the light value, "Dark" the dark value, anything else stays adaptive.
ThemeColor nimbraAdaptiveColor(const SettingsStore* store, const AdaptiveColor& pair);

// The theme's adaptive colours (sRGB).
struct NimbraTheme {
  // Headings and main text on the settings pages.
  static constexpr AdaptiveColor ink{{0.15, 0.18, 0.22, 1}, {0.96, 0.97, 0.99, 1}};
  // Descriptions, captions, notes.
  static constexpr AdaptiveColor subInk{{0.34, 0.39, 0.45, 1}, {0.75, 0.8, 0.86, 1}};
  // Symbols, the shortcut badge, the selection dot.
  static constexpr AdaptiveColor bronze{{0.33, 0.4, 0.48, 1}, {0.75, 0.84, 0.93, 1}};
  // Tint of the preference rows' symbol tiles.
  static constexpr AdaptiveColor sand{{0.94, 0.95, 0.97, 1}, {0.22, 0.28, 0.36, 1}};
  // Dividers and rules.
  static constexpr AdaptiveColor border{{0.47, 0.54, 0.61, 0.16}, {0.56, 0.64, 0.74, 0.29}};

  // Small upper-case section titles.
  static constexpr AdaptiveColor eyebrow{{0.34, 0.39, 0.45, 1}, {0.75, 0.8, 0.86, 1}};
  // Tint of switches, prominent buttons and selections, and the default text
  // colour, below a view styled with the champagne controls.
  static constexpr AdaptiveColor controlTint{{0.33, 0.4, 0.48, 1}, {0.75, 0.84, 0.93, 1}};
  static constexpr AdaptiveColor controlText{{0.15, 0.18, 0.22, 1}, {0.96, 0.97, 0.99, 1}};
};

}  // namespace nimbra
