#include "overlay/StyleContext.h"

#include <string_view>

namespace nimbra {

bool isDarkContext(const StyleContext& context) {
  if (context.interfaceModeRaw == "Dark") return true;
  if (context.interfaceModeRaw == "Light") return false;
  // Picking the best match between aqua and dark aqua: every dark variant
  // (vibrant, high contrast) carries "Dark" in its name.
  return context.effectiveAppearanceName.find("Dark") != std::string::npos;
}

std::optional<AppearanceName> glassAppearanceForAutomatic(const StyleContext& context) {
  if (context.interfaceModeRaw == "Light") return AppearanceName::aqua;
  if (context.interfaceModeRaw == "Dark") return AppearanceName::darkAqua;
  return std::nullopt;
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
