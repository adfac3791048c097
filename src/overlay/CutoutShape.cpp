/*
 * Builds the shape of a panel as its bounds with rounded-rectangle holes and answers whether the
 * backdrop covers a point under the even-odd rule. cutoutFor keeps only the regions that pass
 * isUsableRegion as holes, and isCovered first tests the bounds and then counts the holes that
 * hold the point. withUncoveredParts cuts earlier regions out of each added one, so overlapping
 * regions do not cancel out under even-odd. regionInPanel moves a region into panel coordinates by
 * subtracting the screen's origin.
 */
#include "overlay/CutoutShape.h"

#include <algorithm>
#include <cmath>

namespace nimbra {
namespace {

// NaN and infinities fail isfinite; the limit itself is refused, so 1,000,000 fails and 999,999
// passes.
bool withinLimit(double v) { return std::isfinite(v) && std::fabs(v) < kRegionLimit; }

// Half-open in both directions, so that two panels side by side never both
// claim the seam between them.
bool inRect(const Rect& r, Point p) {
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool inRoundedRect(const Rect& r, double radius, Point p) {
  if (!inRect(r, p)) return false;
  // NaN or negative radius: square corners.
  const double rad = radius > 0 ? std::min(radius, std::min(r.width, r.height) / 2) : 0;
  if (rad <= 0) return true;
  // Only the four corner squares are trimmed, to a quarter circle each.
  const double cx = std::clamp(p.x, r.minX() + rad, r.maxX() - rad);
  const double cy = std::clamp(p.y, r.minY() + rad, r.maxY() - rad);
  const double dx = p.x - cx;
  const double dy = p.y - cy;
  return dx * dx + dy * dy <= rad * rad;
}

}  // namespace

bool isUsableRegion(const Rect& region) {
  return withinLimit(region.x) && withinLimit(region.y) && withinLimit(region.width) &&
         withinLimit(region.height) && region.width > 0 && region.height > 0;
}

Rect regionInPanel(const Rect& region, const Rect& screenFrame) {
  return Rect{region.x - screenFrame.minX(), region.y - screenFrame.minY(), region.width,
              region.height};
}

std::optional<Cutout> cutoutFor(const Rect& bounds, const std::vector<Rect>& regions) {
  // The negated comparisons also reject NaN sizes.
  if (!bounds.isFinite() || !(bounds.width > 0) || !(bounds.height > 0)) return std::nullopt;
  Cutout cutout;
  cutout.bounds = bounds;
  cutout.cornerRadius = kHoleCornerRadius;
  for (const auto& region : regions) {
    if (isUsableRegion(region)) cutout.holes.push_back(region);
  }
  return cutout;
}

bool isCovered(const Cutout& cutout, Point point) {
  if (!inRect(cutout.bounds, point)) return false;
  const auto inside = std::count_if(
      cutout.holes.begin(), cutout.holes.end(),
      [&](const Rect& hole) { return inRoundedRect(hole, cutout.cornerRadius, point); });
  // No hole gives zero, which is covered; two overlapping holes give two, which is covered again.
  return inside % 2 == 0;
}

namespace {

// `a` without `b`: up to four rectangles (below, above, left, right of `b`).
std::vector<Rect> minus(const Rect& a, const Rect& b) {
  const double x0 = std::max(a.minX(), b.minX());
  const double x1 = std::min(a.maxX(), b.maxX());
  const double y0 = std::max(a.minY(), b.minY());
  const double y1 = std::min(a.maxY(), b.maxY());
  // Rectangles that only touch along an edge count as disjoint, and `a` comes back whole.
  if (x1 <= x0 || y1 <= y0) return {a};
  std::vector<Rect> parts;
  auto keep = [&](double x, double y, double w, double h) {
    if (w > 0 && h > 0) parts.push_back(Rect{x, y, w, h});
  };
  // The bands below and above take a's full width, and the side strips only the overlap's height,
  // so the pieces never overlap. Cutting {4,4,2,2} from {0,0,10,10} gives {0,0,10,4}, {0,6,10,4},
  // {0,4,4,2} and {6,4,4,2}.
  keep(a.minX(), a.minY(), a.width, y0 - a.minY());
  keep(a.minX(), y1, a.width, a.maxY() - y1);
  keep(a.minX(), y0, x0 - a.minX(), y1 - y0);
  keep(x1, y0, a.maxX() - x1, y1 - y0);
  return parts;
}

}  // namespace

std::vector<Rect> withUncoveredParts(std::vector<Rect> regions, const std::vector<Rect>& more) {
  for (const Rect& extra : more) {
    if (!isUsableRegion(extra)) continue;
    std::vector<Rect> parts{extra};
    for (const Rect& earlier : regions) {
      // An unusable earlier region stays in the result but cuts nothing.
      if (!isUsableRegion(earlier)) continue;
      std::vector<Rect> left;
      for (const Rect& part : parts) {
        auto cut = minus(part, earlier);
        left.insert(left.end(), cut.begin(), cut.end());
      }
      parts = std::move(left);
    }
    // Parts that are appended here are earlier regions for every later extra, so two extras that
    // overlap are also cut against each other.
    regions.insert(regions.end(), parts.begin(), parts.end());
  }
  return regions;
}

}  // namespace nimbra
