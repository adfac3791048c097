#include "overlay/StyleContext.h"

#include <string_view>

#include "preferences/NimbraAppearanceMode.h"

namespace nimbra {

namespace {
// A mode text we do not know follows the desktop, like "Automatic".
NimbraAppearanceMode modeOf(const StyleContext& context) {
  return parseAppearanceMode(context.interfaceModeRaw).value_or(NimbraAppearanceMode::automatic);
}
}  // namespace

bool isDarkContext(const StyleContext& context) {
  // Picking the best match between aqua and dark aqua: every dark variant
  // (vibrant, high contrast) carries "Dark" in its name.
  const auto desktop = context.effectiveAppearanceName.find("Dark") != std::string::npos ? ColorScheme::dark
                                                                                         : ColorScheme::light;
  return !isLightInterface(modeOf(context), desktop);
}

std::optional<AppearanceName> glassAppearanceForAutomatic(const StyleContext& context) {
  return forcedAppearance(modeOf(context));
}

StyleProvider styleProviderFor(const AppearanceContext& appearance) {
  return [&appearance] {
    return StyleContext{appearance.effectiveAppearanceName(), appearance.interfaceModeRaw()};
  };
}

std::string styleSignature(const BackdropConfiguration& config, const StyleContext& context) {
  std::string signature = config.cacheKey();
  signature += ':';
  signature += context.effectiveAppearanceName;
  signature += ':';
  signature += context.interfaceModeRaw;
  return signature;
}

}  // namespace nimbra
