#include "overlay/CutoutShape.h"

#include <algorithm>
#include <cmath>

namespace nimbra {
namespace {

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
  return inside % 2 == 0;
}

}  // namespace nimbra
