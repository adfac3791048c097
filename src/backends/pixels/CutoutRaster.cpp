/*
 * Paints a panel into a 32-bit pixel buffer. Inside the cutout's bounds the tile is drawn with
 * rounded holes cut through it; outside the bounds the buffer is cleared. Rectangles arrive in
 * panel units with y pointing up; holesInBuffer and boundsInBuffer flip them against panelHeight
 * and scale them to buffer pixels. paintCutout clears outside the bounds first, then paints each
 * row of the bounds using one of three paths: no hole, one hole, or several holes combined with
 * the even-odd rule. damageBand reports which buffer region has to be repainted when one cutout
 * replaces another.
 */
#include "backends/pixels/CutoutRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/pixels/LayerStack.h"

namespace nimbra::pixels {
namespace {

// Negative buffer sizes are clamped to 0, which makes the rectangle empty.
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
  // With y0 = 10 and y1 = 20, a centre at 10.5 gives distance 0.5 and coverage 1, a centre at 10
  // gives 0.5, and a centre at 9.5 gives 0.
  const double distance = std::min(cy - h.y0, h.y1 - cy);  // inside: positive
  return std::clamp(distance + 0.5, 0.0, 1.0);
}

// Keeps (256 - k) / 256 of every channel: k = 256 clears the pixel.
inline std::uint32_t fade(std::uint32_t p, std::uint32_t keep) {
  // Red and blue are scaled together in one word; each product is at most 255 * 256, which fits in
  // 16 bits, so the lanes never spill into each other. With keep = 128, 0xFF becomes 0x7F; keep =
  // 256 leaves the pixel unchanged and keep = 0 clears it.
  const std::uint32_t rb = ((p & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu;
  // Alpha and green are shifted down into the low byte of each lane and multiplied; the product's
  // high byte then lands back in its original position, and the mask keeps only that byte.
  const std::uint32_t ag = ((p >> 8 & 0x00FF00FFu) * keep) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

std::vector<PixelHole> holesInBuffer(const Cutout& cutout, const RasterGeometry& g) {
  std::vector<PixelHole> holes;
  holes.reserve(cutout.holes.size());
  for (const Rect& r : cutout.holes) {
    // The negated comparisons also reject NaN sizes.
    if (!r.isFinite() || !(r.width > 0) || !(r.height > 0)) continue;
    const double limit = std::min(r.width, r.height) / 2;
    // The radius is capped at half the shorter side, so a 10 by 4 hole asked for radius 5 gets 2,
    // which makes its ends semicircles.
    const double radius = cutout.cornerRadius > 0 ? std::min(cutout.cornerRadius, limit) : 0;
    // With panelHeight 100, y 10 and height 20, the hole's top edge sits 70 units down from the
    // top of the buffer before scaling.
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
  // Edges are rounded to whole pixels and then clipped to the buffer.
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
  // This gives a one-pixel ramp: a centre exactly on the edge gets 0.5, a centre half a pixel
  // inside gets 1, and a centre half a pixel outside gets 0.
  return std::clamp(0.5 - distance, 0.0, 1.0);
}

PixelRect holeExtent(const PixelHole& h, const RasterGeometry& g) {
  // The ramp reaches half a pixel beyond the edge.
  const PixelRect r{clampedFloor(h.x0 - 0.5), clampedFloor(h.y0 - 0.5), clampedCeil(h.x1 + 0.5),
                    clampedCeil(h.y1 + 0.5)};
  return intersect(r, wholeBuffer(g));
}

namespace {

inline std::uint32_t tilePixel(const ArgbImage& tile, int x, int y) {
  // The tile repeats by modulo, which relies on x and y not being negative. An empty tile paints
  // transparent pixels.
  return tile.empty() ? 0u : tile.at(x % tile.width, y % tile.height);
}

// Columns of row y that one hole clears: its extent within `span`, the
// straight middle between the corner columns (one coverage for all) and the
// edge columns on either side (worked out one by one).
struct RowSpans {
  int from = 0, innerFrom = 0, innerTo = 0, to = 0;
  double straight = 0;
};

RowSpans spansOf(const PixelHole& h, const PixelRect& extent, int y) {
  RowSpans r;
  r.from = extent.x0;
  r.to = extent.x1;
  r.straight = rowCoverage(h, y + 0.5);
  // The straight run starts one pixel past the corner radius, so every column in it is clear of
  // the rounded corners and the side ramps. For example, x0 = 10.2 with radius 3 gives column 15.
  r.innerFrom = std::clamp(clampedCeil(h.x0 + h.radius + 1), r.from, r.to);
  // innerTo is clamped to at least innerFrom, so a hole too narrow for a straight run gives an
  // empty run instead of a reversed one.
  r.innerTo = std::clamp(clampedFloor(h.x1 - h.radius - 1), r.innerFrom, r.to);
  return r;
}

// Row y of one hole alone, written once: tile outside the hole, nothing
// inside it, the tile faded on its rim.
void paintRowWithOneHole(std::uint32_t* row, int y, const PixelRect& span, const ArgbImage& tile,
                         const PixelHole& h, const PixelRect& extent, int strideWords,
                         std::uint32_t* buffer) {
  const RowSpans r = spansOf(h, extent, y);
  // Columns of the span left and right of the hole's extent get the plain tile.
  fillFromTile(buffer, strideWords, PixelRect{span.x0, y, r.from, y + 1}, tile);
  fillFromTile(buffer, strideWords, PixelRect{r.to, y, span.x1, y + 1}, tile);
  const auto edge = [&](int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
      const double c = holeCoverage(h, x, y);
      // Coverage 0.25 gives keep = lround(0.75 * 256) = 192, which keeps three quarters of each
      // channel.
      row[x] = c >= 1 ? 0u
                      : fade(tilePixel(tile, x, y),
                             static_cast<std::uint32_t>(std::lround((1 - c) * 256)));
    }
  };
  edge(r.from, r.innerFrom);
  edge(r.innerTo, r.to);
  // When the top and bottom edges fully cover this row, the whole straight run is cleared at once.
  // Otherwise it is tiled, then faded by the same amount across the run.
  if (r.straight >= 1) {
    std::fill(row + r.innerFrom, row + r.innerTo, 0u);
  } else {
    fillFromTile(buffer, strideWords, PixelRect{r.innerFrom, y, r.innerTo, y + 1}, tile);
    if (r.straight > 0) {
      const auto keep = static_cast<std::uint32_t>(std::lround((1 - r.straight) * 256));
      for (int x = r.innerFrom; x < r.innerTo; ++x) row[x] = fade(row[x], keep);
    }
  }
}

}  // namespace

void paintCutout(std::uint32_t* buffer, int strideWords, const RasterGeometry& g,
                 const PixelRect& requested, const ArgbImage& tile, const Cutout& cutout) {
  // The requested area is clipped to the buffer, so callers may ask for more than exists.
  const PixelRect area = intersect(requested, wholeBuffer(g));
  if (area.empty()) return;
  const PixelRect bounds = intersect(boundsInBuffer(cutout, g), area);
  // Outside the bounds the panel is clear.
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = buffer + static_cast<std::ptrdiff_t>(y) * strideWords;
    // Rows outside the bounds are cleared whole. Rows inside only have their left and right
    // margins cleared here; their middle is painted in the loop below.
    if (bounds.empty() || y < bounds.y0 || y >= bounds.y1) {
      std::fill(row + area.x0, row + area.x1, 0u);
      continue;
    }
    std::fill(row + area.x0, row + bounds.x0, 0u);
    std::fill(row + bounds.x1, row + area.x1, 0u);
  }
  if (bounds.empty()) return;

  struct Placed {
    PixelHole hole;
    PixelRect extent;  // within the bounds
  };
  std::vector<Placed> holes;
  for (const PixelHole& h : holesInBuffer(cutout, g)) {
    const PixelRect e = intersect(holeExtent(h, g), bounds);
    // Holes that have no extent inside the bounds are dropped once here rather than tested on
    // every row.
    if (!e.empty()) holes.push_back(Placed{h, e});
  }

  std::vector<float> coverage;
  std::vector<const Placed*> inRow;
  for (int y = bounds.y0; y < bounds.y1; ++y) {
    std::uint32_t* row = buffer + static_cast<std::ptrdiff_t>(y) * strideWords;
    inRow.clear();
    for (const Placed& p : holes) {
      if (y >= p.extent.y0 && y < p.extent.y1) inRow.push_back(&p);
    }
    if (inRow.empty()) {
      fillFromTile(buffer, strideWords, PixelRect{bounds.x0, y, bounds.x1, y + 1}, tile);
      continue;
    }
    if (inRow.size() == 1) {
      paintRowWithOneHole(row, y, bounds, tile, inRow[0]->hole, inRow[0]->extent, strideWords,
                          buffer);
      continue;
    }
    // Several holes on this row: their coverage combined by the even-odd
    // rule, then applied to the tile.
    fillFromTile(buffer, strideWords, PixelRect{bounds.x0, y, bounds.x1, y + 1}, tile);
    // Coverage is indexed from bounds.x0 and reset for each row.
    coverage.assign(static_cast<std::size_t>(bounds.width()), 0.0f);
    int touchedFrom = bounds.x1;
    int touchedTo = bounds.x0;
    for (const Placed* p : inRow) {
      const RowSpans r = spansOf(p->hole, p->extent, y);
      touchedFrom = std::min(touchedFrom, r.from);
      touchedTo = std::max(touchedTo, r.to);
      for (int x = r.from; x < r.to; ++x) {
        const bool inner = x >= r.innerFrom && x < r.innerTo;
        const auto c = static_cast<float>(inner ? r.straight : holeCoverage(p->hole, x, y));
        float& acc = coverage[static_cast<std::size_t>(x - bounds.x0)];
        // This blend is the even-odd rule: 0 and 1 give 1, 1 and 1 give 0, and 0.5 and 0.5 give
        // 0.5. Where two holes overlap, the tile shows again.
        acc = acc + c - 2 * acc * c;
      }
    }
    // Only the columns that some hole reaches are examined; the rest keep the tile written above.
    for (int x = touchedFrom; x < touchedTo; ++x) {
      const float c = coverage[static_cast<std::size_t>(x - bounds.x0)];
      if (c >= 1.0f) {
        row[x] = 0;
      } else if (c > 0.0f) {
        row[x] = fade(row[x], static_cast<std::uint32_t>(std::lround((1.0f - c) * 256.0f)));
      }
    }
  }
}

PixelRect damageBand(const Cutout& before, const Cutout& after, const RasterGeometry& g) {
  // Equal cutouts give an empty rectangle, so nothing is repainted.
  if (before == after) return {};
  // A change of bounds or corner radius changes what lies outside the bounds and the shape of
  // every hole, so the whole buffer is repainted.
  if (before.bounds != after.bounds || before.cornerRadius != after.cornerRadius) {
    return wholeBuffer(g);
  }
  PixelRect band;
  for (const Cutout* c : {&before, &after}) {
    // Otherwise the band covers the extents of both the old and the new holes, so repainting it
    // erases the old holes and draws the new ones.
    for (const PixelHole& h : holesInBuffer(*c, g)) band = unite(band, holeExtent(h, g));
  }
  return band;
}

}  // namespace nimbra::pixels
