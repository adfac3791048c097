/*
 * Resolves theme colours: a stored forced appearance fixes one side of an adaptive pair; otherwise
 * the pair is resolved at each draw.
 */
#include "preferences/NimbraTheme.h"

#include "preferences/NimbraAppearancePreferences.h"

namespace nimbra {

RgbColor ThemeColor::resolve(std::optional<AppearanceName> drawing) const {
  if (const auto* color = std::get_if<RgbColor>(&value_)) return *color;
  const auto& pair = std::get<AdaptiveColor>(value_);
  return drawing == AppearanceName::darkAqua ? pair.dark : pair.light;
}

ThemeColor nimbraAdaptiveColor(const SettingsStore* store, const AdaptiveColor& pair) {
  std::optional<std::string> stored;
  if (store != nullptr) stored = store->textValue(NimbraAppearancePreferences::kStorageKey);
  // The match is exact and case-sensitive; any other text, or none at all, keeps the colour
  // adaptive.
  if (stored == "Light") return ThemeColor::fixed(pair.light);
  if (stored == "Dark") return ThemeColor::fixed(pair.dark);
  return ThemeColor::dynamic(pair);
}

}  // namespace nimbra
