#pragma once

namespace nimbra::NimbraIntensity {

// The strength curves of the backdrop. Each takes any double and returns a
// value in [0, 1]; NaN and both infinities give 0.

// x limited to [0, 1].
double clamped(double x);

// Smoothstep of clamped(x): flatter near 0 and 1, so small changes at the
// ends of the slider barely move the mist.
double fogOpacity(double x);

// Glass opacity: 1.8 x limited to [0, 1], so the glass is fully opaque from
// x = 1/1.8 on.
double blurOpacity(double x);

}  // namespace nimbra::NimbraIntensity
