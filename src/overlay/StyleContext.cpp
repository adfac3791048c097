/*
 * Derives the dark-or-light look and the glass appearance from a StyleContext, and builds the
 * signature that PanelSet compares to skip restyling.
 */
#include "overlay/StyleContext.h"

namespace nimbra {

bool isDarkContext(const StyleContext& context) {
  // Any effective appearance other than dark aqua counts as a light desktop.
  const auto desktop =
      context.effectiveAppearance == AppearanceName::darkAqua ? ColorScheme::dark : ColorScheme::light;
  return !isLightInterface(context.mode, desktop);
}

std::optional<AppearanceName> glassAppearanceForAutomatic(const StyleContext& context) {
  return forcedAppearance(context.mode);
}

std::string styleSignature(const BackdropConfiguration& config, const StyleContext& context) {
  std::string signature = config.cacheKey();
  signature += ':';
  signature += appearanceNameText(context.effectiveAppearance);
  signature += ':';
  signature += appearanceModeIdentifier(context.mode);
  return signature;
}

}  // namespace nimbra
