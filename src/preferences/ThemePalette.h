/*
 * Two fixed palettes of nine sRGB colours, one light and one dark, for the interface. paletteFor
 * picks between them from one flag. Both are constexpr and have static storage.
 */
#pragma once

#include "model/RgbColor.h"

namespace nimbra {

// One of the interface's two fixed palettes (sRGB). A view takes the light one
// when isLightInterface() says so, the dark one otherwise.
struct NimbraPalette {
  RgbColor background;
  RgbColor surface;
  RgbColor softSurface;
  RgbColor primary;
  RgbColor secondary;
  RgbColor accent;
  RgbColor selected;
  RgbColor stroke;
  RgbColor shadow;
  // The defaulted equality compares all nine colours member by member.
  friend bool operator==(const NimbraPalette&, const NimbraPalette&) = default;
};

// In both palettes, stroke and shadow are the only colours whose fourth component is below 1.
inline constexpr NimbraPalette kNimbraLightStyle{
    .background = {0.97, 0.977, 0.986, 1},
    .surface = {1, 1, 1, 1},
    .softSurface = {0.955, 0.964, 0.977, 1},
    .primary = {0.16, 0.2, 0.26, 1},
    .secondary = {0.37, 0.43, 0.51, 1},
    .accent = {0.28, 0.39, 0.54, 1},
    .selected = {0.87, 0.91, 0.96, 1},
    .stroke = {0.79, 0.83, 0.88, 0.70},
    .shadow = {0.21, 0.27, 0.34, 0.085},
};

inline constexpr NimbraPalette kNimbraDarkStyle{
    .background = {0.075, 0.094, 0.122, 1},
    .surface = {0.13, 0.157, 0.199, 1},
    .softSurface = {0.172, 0.205, 0.258, 1},
    .primary = {0.958, 0.971, 0.986, 1},
    .secondary = {0.75, 0.803, 0.862, 1},
    .accent = {0.707, 0.798, 0.899, 1},
    .selected = {0.215, 0.277, 0.359, 1},
    .stroke = {0.56, 0.64, 0.74, 0.29},
    .shadow = {0, 0, 0, 0.22},
};

// Returns a reference to one of the two constants rather than a copy, and it can be used in
// constant expressions.
inline constexpr const NimbraPalette& paletteFor(bool light) {
  return light ? kNimbraLightStyle : kNimbraDarkStyle;
}

}  // namespace nimbra
