#pragma once

// The software blur behind a panel on a desktop without a compositor: the
// still picture of a screen is blurred once, before the panel is shown.
//
// Implements:
// - Three passes of a separable box blur with running sums, which together
//   approach a Gaussian whose standard deviation is about `radius`.
// - Radii from 3 up work on a picture shrunk by a whole factor (block
//   averages) and widened again with bilinear filtering: a 1920x1080 picture
//   blurs in a few milliseconds, and the result is smooth anyway. Radii of 1
//   and 2 blur at full size.
// - Edges repeat the border pixels, so a picture does not darken towards its
//   edges; a constant picture stays exactly constant.
//
// Not implemented:
// - An exact Gaussian: the kernel is a piecewise quadratic.
// - Gamma-correct averaging: channels are averaged as stored.

#include "backends/pixels/ArgbImage.h"

namespace nimbra::x11 {

using pixels::ArgbImage;

// Blurs the picture with about `radius` pixels of spread. A radius of 0 or
// less, or an empty picture, leaves it as it is.
void blurInPlace(ArgbImage& image, int radius);
// The same on a copy.
ArgbImage blurred(const ArgbImage& source, int radius);

}  // namespace nimbra::x11
