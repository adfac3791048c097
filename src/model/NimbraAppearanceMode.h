#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/AppearanceName.h"
#include "model/EnumTraits.h"
#include "model/TextKey.h"

namespace nimbra {

// The interface's look: follow the desktop, or force light or dark.
enum class NimbraAppearanceMode { automatic, light, dark };

template <>
struct EnumTraits<NimbraAppearanceMode> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<NimbraAppearanceMode>{NimbraAppearanceMode::automatic, textKey("Automatic")},
      EnumCase<NimbraAppearanceMode>{NimbraAppearanceMode::light, textKey("Light")},
      EnumCase<NimbraAppearanceMode>{NimbraAppearanceMode::dark, textKey("Dark")},
  };
};
static_assert(hasWellFormedCases<NimbraAppearanceMode>());

inline constexpr auto kAllAppearanceModes = allCases<NimbraAppearanceMode>();

// The colour scheme a view tree is drawn in.
enum class ColorScheme { light, dark };

// textKey("Automatic"), textKey("Light"), textKey("Dark"): stored form and English key of the name.
std::string_view appearanceModeIdentifier(NimbraAppearanceMode mode);

// Exact and case-sensitive: "dark" is no mode.
std::optional<NimbraAppearanceMode> parseAppearanceMode(std::string_view identifier);

// The symbol shown for the mode in the footer's pull-down.
std::string_view appearanceModeSymbol(NimbraAppearanceMode mode);

// The appearance forced on the program's own windows and glass views; none for
// automatic, which lets them follow the desktop.
std::optional<AppearanceName> forcedAppearance(NimbraAppearanceMode mode);

// The colour scheme forced on a view tree; none for automatic.
std::optional<ColorScheme> forcedColorScheme(NimbraAppearanceMode mode);

// The rule every view picks its palette by: light when the mode is light, or
// when it is automatic and the tree's own scheme is light.
bool isLightInterface(NimbraAppearanceMode mode, ColorScheme treeScheme);

}  // namespace nimbra
