/*
 * Picks the primary output, lists the outputs with it first, turns them into the core's screens
 * and plans the buffer a surface draws into. screensFor() builds on screenOrder(), which builds on
 * primaryOutput(), and every screen frame is taken relative to the primary's logical rectangle, so
 * all three agree for the same list.
 */
#include "backends/wayland/OutputLayout.h"

#include <algorithm>
#include <cmath>

namespace nimbra::wayland {

std::optional<std::size_t> primaryOutput(const std::vector<OutputGeometry>& outputs) {
  if (outputs.empty()) return std::nullopt;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const Rect& r = outputs[i].logical;
    // The first output in list order holding the origin wins. An output at (-1920, 0, 1920, 1080)
    // has maxX 0 and does not hold it; one at (0, 0, 2560, 1440) does.
    if (r.x <= 0 && r.y <= 0 && r.maxX() > 0 && r.maxY() > 0) return i;
  }
  // Fallback when no output holds the origin: smallest y, then smallest x. (100, 50) beats (0,
  // 60), and on a full tie the earlier index stays.
  std::size_t best = 0;
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    const Rect& r = outputs[i].logical;
    const Rect& b = outputs[best].logical;
    if (r.y < b.y || (r.y == b.y && r.x < b.x)) best = i;
  }
  return best;
}

std::vector<std::size_t> screenOrder(const std::vector<OutputGeometry>& outputs) {
  std::vector<std::size_t> order;
  const auto primary = primaryOutput(outputs);
  if (!primary) return order;
  order.push_back(*primary);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (i != *primary) order.push_back(i);
  }
  return order;
}

std::vector<Screen> screensFor(const std::vector<OutputGeometry>& outputs) {
  std::vector<Screen> screens;
  const auto order = screenOrder(outputs);
  if (order.empty()) return screens;
  // The primary itself maps to (0, 0, width, height), since both of its offsets cancel out.
  const Rect& primary = outputs[order.front()].logical;
  for (std::size_t i : order) {
    const Rect frame = toScreenSpace(outputs[i].logical, primary);
    screens.push_back(Screen{frame, frame});
  }
  return screens;
}

BufferPlan bufferPlan(int logicalWidth, int logicalHeight, int integerScale,
                      std::optional<std::uint32_t> fractional120) {
  if (logicalWidth <= 0 || logicalHeight <= 0) return BufferPlan{0, 0, 1, false, 1};
  // A fractional scale of 0 falls through to the integer path.
  if (fractional120 && *fractional120 > 0) {
    // For example, 180/120 = 1.5, so width 1001 gives 1501.5, which rounds to 1502. Each side is
    // capped at 32767.
    const double f = *fractional120 / 120.0;
    const auto scaled = [f](int v) {
      return static_cast<int>(std::min(std::round(v * f), 32767.0));
    };
    return BufferPlan{scaled(logicalWidth), scaled(logicalHeight), 1, true, f};
  }
  // Scale 0 becomes 1. Width 800 at scale 2 gives a 1600-pixel buffer with bufferScale 2.
  const int s = std::clamp(integerScale, 1, 16);
  return BufferPlan{logicalWidth * s, logicalHeight * s, s, false, static_cast<double>(s)};
}

}  // namespace nimbra::wayland
