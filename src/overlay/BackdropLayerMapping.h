#pragma once

#include "model/BackdropConfiguration.h"
#include "overlay/StyleContext.h"
#include "platform/BackdropLayers.h"
#include "platform/PanelHost.h"

namespace nimbra {

// Grey level of the mist: near white in a light context, near black in a
// dark one.
inline constexpr double kLightMistWhite = 0.97;
inline constexpr double kDarkMistWhite = 0.09;
// The grain is drawn slightly weaker than the tint it sits on.
inline constexpr double kGrainShare = 0.95;

// Turns a backdrop style into the four layers a panel draws. Strengths are
// clamped to 0..1 first; a layer whose strength is 0 is hidden rather than
// drawn transparent. Every field is set, so applying the result replaces
// whatever a panel showed before. A desktop that cannot draw see-through
// panels gets the blurred still picture of the screen beneath the layers,
// never a flat cover.
BackdropLayers backdropLayers(const BackdropConfiguration& config, const StyleContext& context,
                              const PanelCapabilities& capabilities = {});

}  // namespace nimbra
