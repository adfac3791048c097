/*
 * Maps each appearance mode to its stored identifier, its footer symbol, a forced window
 * appearance and a forced view-tree colour scheme, and decides whether a view draws light. Light
 * and dark force a value; automatic forces none, and isLightInterface then follows the tree's own
 * scheme.
 */
#include "model/NimbraAppearanceMode.h"

namespace nimbra {

std::string_view appearanceModeIdentifier(NimbraAppearanceMode mode) { return rawValue(mode); }

std::optional<NimbraAppearanceMode> parseAppearanceMode(std::string_view identifier) {
  return fromRaw<NimbraAppearanceMode>(identifier);
}

std::string_view appearanceModeSymbol(NimbraAppearanceMode mode) {
  switch (mode) {
    case NimbraAppearanceMode::light:
      return "sun.max";
    case NimbraAppearanceMode::dark:
      return "moon.stars";
    case NimbraAppearanceMode::automatic:
      // Automatic breaks out so that every case is listed; it, and any value outside the enum,
      // gets the half-filled circle.
      break;
  }
  return "circle.lefthalf.filled";
}

std::optional<AppearanceName> forcedAppearance(NimbraAppearanceMode mode) {
  switch (mode) {
    case NimbraAppearanceMode::light:
      return AppearanceName::aqua;
    case NimbraAppearanceMode::dark:
      return AppearanceName::darkAqua;
    case NimbraAppearanceMode::automatic:
      break;
  }
  return std::nullopt;
}

std::optional<ColorScheme> forcedColorScheme(NimbraAppearanceMode mode) {
  switch (mode) {
    case NimbraAppearanceMode::light:
      return ColorScheme::light;
    case NimbraAppearanceMode::dark:
      return ColorScheme::dark;
    case NimbraAppearanceMode::automatic:
      break;
  }
  return std::nullopt;
}

bool isLightInterface(NimbraAppearanceMode mode, ColorScheme treeScheme) {
  // Example: automatic with a dark tree gives false; dark gives false whatever the tree.
  return mode == NimbraAppearanceMode::light ||
         (mode == NimbraAppearanceMode::automatic && treeScheme == ColorScheme::light);
}

}  // namespace nimbra
