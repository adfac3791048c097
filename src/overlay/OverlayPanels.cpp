/*
 * Turns screen frames into panel specs. truncatedCoordinate makes the screen's origin into whole
 * numbers for the stationary panel's title, which the ordering check matches by its prefix.
 * Stationary panels take clicks at normal level, while compatibility panels float and let clicks
 * through. usableScreenFrames drops screens with no finite, positive size.
 */
#include "overlay/OverlayPanels.h"

#include <cmath>
#include <limits>

namespace nimbra {

std::int64_t truncatedCoordinate(double value) {
  // NaN has to be caught first: trunc keeps it, both range tests are false for it, and the cast
  // would overflow.
  if (std::isnan(value)) return 0;
  const double whole = std::trunc(value);
  // -2^63 is exact as a double; 2^63 is one past the largest int64.
  constexpr double lowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  // -1e20 gives the int64 minimum; 9.3e18 is at least 2^63 and gives the maximum.
  if (whole <= lowest) return std::numeric_limits<std::int64_t>::min();
  if (whole >= -lowest) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(whole);
}

std::string backdropPanelTitle(const Rect& screenFrame) {
  std::string title(kBackdropTitlePrefix);
  // Only the origin goes into the title, truncated, so screens at x 10.2 and 10.7 with the same y
  // share a title.
  title += std::to_string(truncatedCoordinate(screenFrame.minX()));
  title += '_';
  title += std::to_string(truncatedCoordinate(screenFrame.minY()));
  return title;
}

PanelSpec stationaryPanelSpec(const Rect& screenFrame, std::function<void()> onMouseDown) {
  PanelSpec spec;
  spec.frame = screenFrame;
  spec.title = backdropPanelTitle(screenFrame);
  spec.level = PanelLevel::normal;
  spec.ignoresMouse = false;
  spec.allWorkspaces = true;
  spec.onMouseDown = std::move(onMouseDown);
  return spec;
}

PanelSpec compatibilityPanelSpec(const Rect& screenFrame) {
  PanelSpec spec;
  spec.frame = screenFrame;
  spec.level = PanelLevel::floating;
  spec.ignoresMouse = true;
  spec.allWorkspaces = true;
  return spec;
}

std::vector<Rect> usableScreenFrames(const std::vector<Screen>& screens) {
  std::vector<Rect> frames;
  for (const auto& screen : screens) {
    const Rect& f = screen.frame;
    // The comparisons are also false for NaN sizes.
    if (f.isFinite() && f.width > 0 && f.height > 0) frames.push_back(f);
  }
  return frames;
}

}  // namespace nimbra
