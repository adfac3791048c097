#include "backends/pixels/CutoutRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/pixels/LayerStack.h"

namespace nimbra::pixels {
namespace {

PixelRect wholeBuffer(const RasterGeometry& g) {
  return PixelRect{0, 0, std::max(0, g.bufferWidth), std::max(0, g.bufferHeight)};
}

// Doubles far outside any buffer are clamped before they become ints.
int clampedFloor(double v) { return static_cast<int>(std::floor(std::clamp(v, -1e8, 1e8))); }
int clampedCeil(double v) { return static_cast<int>(std::ceil(std::clamp(v, -1e8, 1e8))); }
int clampedRound(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8))); }

// The coverage of row y's pixel centres by the hole's straight top and
// bottom edges (what every column between the corners sees).
double rowCoverage(const PixelHole& h, double cy) {
  const double distance = std::min(cy - h.y0, h.y1 - cy);  // inside: positive
  return std::clamp(distance + 0.5, 0.0, 1.0);
}

// Keeps (256 - k) / 256 of every channel: k = 256 clears the pixel.
inline std::uint32_t fade(std::uint32_t p, std::uint32_t keep) {
  const std::uint32_t rb = ((p & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = ((p >> 8 & 0x00FF00FFu) * keep) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

std::vector<PixelHole> holesInBuffer(const Cutout& cutout, const RasterGeometry& g) {
  std::vector<PixelHole> holes;
  holes.reserve(cutout.holes.size());
  for (const Rect& r : cutout.holes) {
    if (!r.isFinite() || !(r.width > 0) || !(r.height > 0)) continue;
    const double limit = std::min(r.width, r.height) / 2;
    const double radius = cutout.cornerRadius > 0 ? std::min(cutout.cornerRadius, limit) : 0;
    const double top = g.panelHeight - (r.y + r.height);
    holes.push_back(PixelHole{r.x * g.scale, top * g.scale, (r.x + r.width) * g.scale,
                              (top + r.height) * g.scale, radius * g.scale});
  }
  return holes;
}

PixelRect boundsInBuffer(const Cutout& cutout, const RasterGeometry& g) {
  const Rect& b = cutout.bounds;
  if (!b.isFinite()) return {};
  const double top = g.panelHeight - (b.y + b.height);
  const PixelRect r{clampedRound(b.x * g.scale), clampedRound(top * g.scale),
                    clampedRound((b.x + b.width) * g.scale),
                    clampedRound((top + b.height) * g.scale)};
  return intersect(r, wholeBuffer(g));
}

double holeCoverage(const PixelHole& h, int x, int y) {
  const double px = x + 0.5;
  const double py = y + 0.5;
  const double cx = (h.x0 + h.x1) / 2;
  const double cy = (h.y0 + h.y1) / 2;
  const double r = h.radius;
  // Signed distance to the rounded rectangle: negative inside.
  const double qx = std::fabs(px - cx) - ((h.x1 - h.x0) / 2 - r);
  const double qy = std::fabs(py - cy) - ((h.y1 - h.y0) / 2 - r);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  const double distance = outside + std::min(std::max(qx, qy), 0.0) - r;
  return std::clamp(0.5 - distance, 0.0, 1.0);
}

PixelRect holeExtent(const PixelHole& h, const RasterGeometry& g) {
  // The ramp reaches half a pixel beyond the edge.
  const PixelRect r{clampedFloor(h.x0 - 0.5), clampedFloor(h.y0 - 0.5), clampedCeil(h.x1 + 0.5),
                    clampedCeil(h.y1 + 0.5)};
  return intersect(r, wholeBuffer(g));
}

void paintCutout(std::uint32_t* buffer, int strideWords, const RasterGeometry& g,
                 const PixelRect& requested, const ArgbImage& tile, const Cutout& cutout) {
  const PixelRect area = intersect(requested, wholeBuffer(g));
  if (area.empty()) return;
  const PixelRect bounds = intersect(boundsInBuffer(cutout, g), area);
  // Clear everything, then lay the tile inside the bounds.
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = buffer + static_cast<std::ptrdiff_t>(y) * strideWords;
    if (bounds.empty() || y < bounds.y0 || y >= bounds.y1) {
      std::fill(row + area.x0, row + area.x1, 0u);
      continue;
    }
    std::fill(row + area.x0, row + bounds.x0, 0u);
    std::fill(row + bounds.x1, row + area.x1, 0u);
  }
  if (bounds.empty()) return;
  fillFromTile(buffer, strideWords, bounds, tile);

  std::vector<PixelHole> holes;
  for (const PixelHole& h : holesInBuffer(cutout, g)) {
    if (!intersect(holeExtent(h, g), bounds).empty()) holes.push_back(h);
  }
  if (holes.empty()) return;

  // One row at a time: the holes' coverage of the row, combined by the
  // even-odd rule, then applied to the span it touches.
  std::vector<float> coverage(static_cast<std::size_t>(bounds.width()), 0.0f);
  for (int y = bounds.y0; y < bounds.y1; ++y) {
    int touchedFrom = bounds.x1;
    int touchedTo = bounds.x0;
    const double cy = y + 0.5;
    for (const PixelHole& h : holes) {
      const PixelRect e = intersect(holeExtent(h, g), bounds);
      if (y < e.y0 || y >= e.y1) continue;
      touchedFrom = std::min(touchedFrom, e.x0);
      touchedTo = std::max(touchedTo, e.x1);
      // Columns between the corners see only the straight edges; the
      // columns near the left and right edges are worked out one by one.
      const double straight = rowCoverage(h, cy);
      const int innerFrom = std::max(e.x0, clampedCeil(h.x0 + h.radius + 1));
      const int innerTo = std::min(e.x1, clampedFloor(h.x1 - h.radius - 1));
      for (int x = e.x0; x < e.x1; ++x) {
        float c;
        if (x >= innerFrom && x < innerTo) {
          c = static_cast<float>(straight);
        } else {
          c = static_cast<float>(holeCoverage(h, x, y));
        }
        float& acc = coverage[static_cast<std::size_t>(x - bounds.x0)];
        acc = acc + c - 2 * acc * c;
      }
    }
    if (touchedFrom >= touchedTo) continue;
    std::uint32_t* row = buffer + static_cast<std::ptrdiff_t>(y) * strideWords;
    for (int x = touchedFrom; x < touchedTo; ++x) {
      float& c = coverage[static_cast<std::size_t>(x - bounds.x0)];
      if (c >= 1.0f) {
        row[x] = 0;
      } else if (c > 0.0f) {
        row[x] = fade(row[x], static_cast<std::uint32_t>(std::lround((1.0f - c) * 256.0f)));
      }
      c = 0.0f;
    }
  }
}

PixelRect damageBand(const Cutout& before, const Cutout& after, const RasterGeometry& g) {
  if (before == after) return {};
  if (before.bounds != after.bounds || before.cornerRadius != after.cornerRadius) {
    return wholeBuffer(g);
  }
  PixelRect band;
  for (const Cutout* c : {&before, &after}) {
    for (const PixelHole& h : holesInBuffer(*c, g)) band = unite(band, holeExtent(h, g));
  }
  return band;
}

}  // namespace nimbra::pixels
