#pragma once

#include <optional>
#include <vector>

#include "platform/Cutout.h"
#include "platform/Geometry.h"

namespace nimbra {

// Corner radius of every hole cut into a compatibility panel.
inline constexpr double kHoleCornerRadius = 8;
// Regions with a coordinate or size this large (or larger) in magnitude are
// not real window geometry and are left out.
inline constexpr double kRegionLimit = 1'000'000;

// Whether a clear region can become a hole: finite, every value below the
// limit in magnitude, positive width and height.
bool isUsableRegion(const Rect& region);

// A region in screen space moved into the coordinates of a panel covering
// `screenFrame` (origin at the screen's bottom-left corner).
Rect regionInPanel(const Rect& region, const Rect& screenFrame);

// The shape of a panel with bounds `bounds` and one hole per usable region,
// in order; unusable regions are skipped and the others still cut holes.
// None when the bounds do not have a finite, positive size: the panel's
// shape is then left as it is.
std::optional<Cutout> cutoutFor(const Rect& bounds, const std::vector<Rect>& regions);

// `regions` followed by the parts of each of `more` that no region before it
// covers, as rectangles that overlap none of those before them: holes are
// filled even-odd, so a window's menu lying over the window must not cut a
// second hole there, which would cover the overlap again.
std::vector<Rect> withUncoveredParts(std::vector<Rect> regions, const std::vector<Rect>& more);

// Whether the backdrop covers `point` (panel coordinates): inside the bounds
// and inside an even number of holes (the even-odd rule, so two overlapping
// holes cover their common area again). Each hole is a rounded rectangle;
// its corner radius is the cutout's, reduced to half the hole's shorter side
// for holes too small to take it, as a path of rounded rectangles draws it.
bool isCovered(const Cutout& cutout, Point point);

}  // namespace nimbra
