#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/AppearanceName.h"
#include "model/BackdropConfiguration.h"
#include "model/NimbraAppearanceMode.h"

namespace nimbra {

// The interface's look as the backdrop renderers see it, read each time they
// build a style: the desktop's light or dark look and the user's interface
// mode. The program fills it from the appearance preferences.
struct StyleContext {
  AppearanceName effectiveAppearance = AppearanceName::aqua;
  NimbraAppearanceMode mode = NimbraAppearanceMode::automatic;

  friend bool operator==(const StyleContext&, const StyleContext&) = default;
};

// Called by a coordinator whenever it needs the current look.
using StyleProvider = std::function<StyleContext()>;

// Whether the backdrop is drawn for a dark interface: mode dark, or mode
// automatic while the desktop looks dark. Never for mode light.
bool isDarkContext(const StyleContext& context);

// The glass's appearance when the frost tone is automatic: the appearance the
// interface mode forces (aqua for light, dark aqua for dark), none for
// automatic so that the glass follows the desktop.
std::optional<AppearanceName> glassAppearanceForAutomatic(const StyleContext& context);

// What a renderer caches to skip restyling: the configuration's cacheKey, the
// effective appearance's name and the interface mode's stored text, joined
// with ":". A change of the desktop's light/dark look or of the user's mode
// therefore restyles the panels even when the configuration is unchanged.
std::string styleSignature(const BackdropConfiguration& config, const StyleContext& context);

}  // namespace nimbra
