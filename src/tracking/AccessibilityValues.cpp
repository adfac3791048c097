/*
 * Unpacks accessibility attribute reads into plain values and checks their kind. It also converts
 * a window's top-left position and size into a bottom-left screen rectangle, rejecting values no
 * real window has.
 */
#include "tracking/AccessibilityValues.h"

#include <cmath>

namespace nimbra::AccessibilityValues {

namespace {

// Coordinates must lie strictly within a million points of the origin.
constexpr double kCoordinateLimit = 1'000'000;
// Each side must be strictly larger than this, so a 24-point side is rejected.
constexpr double kMinSide = 24;

// isfinite rejects NaN and infinities before the range test.
bool plausible(double v) { return std::isfinite(v) && std::abs(v) < kCoordinateLimit; }

}  // namespace

std::optional<ElementRef> element(const Read& read) {
  if (!read) return std::nullopt;
  const auto* e = std::get_if<AXElement>(&*read);
  if (!e || e->ref == 0) return std::nullopt;
  return e->ref;
}

std::optional<std::vector<ElementRef>> elements(const Read& read) {
  if (!read) return std::nullopt;
  const auto* list = std::get_if<AXList>(&*read);
  if (!list) return std::nullopt;
  std::vector<ElementRef> refs;
  refs.reserve(list->size());
  for (const auto& item : *list) {
    // A single null or zero item rejects the whole list; other items are not skipped around it.
    if (!item || item->ref == 0) return std::nullopt;
    refs.push_back(item->ref);
  }
  return refs;
}

std::optional<Point> geometry(const Read& read, int kind) {
  if (!read) return std::nullopt;
  const auto* g = std::get_if<AXGeometryValue>(&*read);
  // The geometry's type tag must match `kind`, so a size is never taken as a point.
  if (!g || g->type != kind) return std::nullopt;
  return g->value;
}

std::optional<bool> boolean(const Read& read) {
  if (!read) return std::nullopt;
  if (const bool* b = std::get_if<bool>(&*read)) return *b;
  return std::nullopt;
}

std::optional<std::string> text(const Read& read) {
  if (!read) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&*read)) return *s;
  return std::nullopt;
}

std::optional<Rect> screenFrame(Point position, Size size, double primaryScreenTop) {
  if (!plausible(position.x) || !plausible(position.y) || !plausible(size.width) ||
      !plausible(size.height)) {
    return std::nullopt;
  }
  // The sides are already known to be finite here, so this checks the minimum size and the screen
  // top.
  if (!(size.width > kMinSide && size.height > kMinSide) || !std::isfinite(primaryScreenTop)) {
    return std::nullopt;
  }
  // y is flipped against the primary screen's top. With a top of 900, a position y of 100 and a
  // height of 300, minY is 900 - 100 - 300 = 500.
  const Rect frame{position.x, primaryScreenTop - position.y - size.height, size.width,
                   size.height};
  // A huge screen top can still push the converted frame out of range.
  if (!plausible(frame.minX()) || !plausible(frame.minY()) || !plausible(frame.width) ||
      !plausible(frame.height)) {
    return std::nullopt;
  }
  return frame;
}

}  // namespace nimbra::AccessibilityValues
