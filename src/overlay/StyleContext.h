#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/BackdropConfiguration.h"
#include "platform/BackdropLayers.h"
#include "preferences/AppearanceContext.h"

namespace nimbra {

// The interface's look as the backdrop renderers see it, read each time they
// build a style. The controller fills it from the appearance preferences and
// the desktop's effective appearance.
struct StyleContext {
  // "NSAppearanceNameAqua" or "NSAppearanceNameDarkAqua" (appearanceNameText).
  std::string effectiveAppearanceName;
  // The user's interface appearance mode as stored: "Automatic", "Light" or
  // "Dark".
  std::string interfaceModeRaw;

  friend bool operator==(const StyleContext&, const StyleContext&) = default;
};

// Called by a coordinator whenever it needs the current look.
using StyleProvider = std::function<StyleContext()>;

// Whether the backdrop is drawn for a dark interface: mode "Dark"; or mode
// "Automatic" (and any mode text we do not know) while the effective
// appearance is a dark one. Never for mode "Light".
bool isDarkContext(const StyleContext& context);

// The glass's appearance when the frost tone is automatic: the appearance the
// interface mode forces (aqua for "Light", dark aqua for "Dark"), none for
// "Automatic" so that the glass follows the desktop.
std::optional<AppearanceName> glassAppearanceForAutomatic(const StyleContext& context);

// The look as the appearance preferences (or any other context) tell it.
// `appearance` must outlive the provider.
StyleProvider styleProviderFor(const AppearanceContext& appearance);

// What a renderer caches to skip restyling: the configuration's cacheKey, the
// effective appearance name and the interface mode, joined with ":". A change
// of the desktop's light/dark look or of the user's mode therefore restyles
// the panels even when the configuration is unchanged.
std::string styleSignature(const BackdropConfiguration& config, const StyleContext& context);

}  // namespace nimbra
