#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PanelHost.h"
#include "platform/WindowServer.h"

namespace nimbra {

// Every stationary panel's title starts with this text; the ordering check
// recognises our panels in the window list by it.
inline constexpr std::string_view kBackdropTitlePrefix = "BRISVAL_NIMBRA_BACKDROP_";

// A coordinate as a whole number, truncated towards zero. NaN gives 0 and
// values beyond the 64-bit range are held at its ends, so no input can make
// the conversion overflow.
std::int64_t truncatedCoordinate(double value);

// The prefix followed by the screen's minimum x and y as whole numbers:
// a screen at (-1440, 0) gives "BRISVAL_NIMBRA_BACKDROP_-1440_0".
std::string backdropPanelTitle(const Rect& screenFrame);

// A stationary panel: normal level, takes clicks (handing them to
// `onMouseDown`), titled, on all workspaces.
PanelSpec stationaryPanelSpec(const Rect& screenFrame, std::function<void()> onMouseDown);

// A compatibility panel: floating above ordinary windows, clicks pass
// through to the windows below, no title, on all workspaces.
PanelSpec compatibilityPanelSpec(const Rect& screenFrame);

// The frames of the screens a panel can cover, in screen order: positive
// width and height, finite origin and size.
std::vector<Rect> usableScreenFrames(const std::vector<Screen>& screens);

}  // namespace nimbra
