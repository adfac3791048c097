#pragma once

#include <array>

#include "model/RgbColor.h"

namespace nimbra {

// The measurements of the interface's glass surfaces, for the views to draw
// with. Each look has a light and a dark value, chosen by isLightInterface().

// A drop shadow: black at `opacity`, blurred by `radius`, moved down by `offsetY`.
struct SurfaceShadow {
  double opacity = 0;
  double radius = 0;
  double offsetY = 0;
};

// A rounded liquid surface, back to front: the glass (blur material, tinted
// where the renderer can), a white wash, the content, the rim, the shadow.
struct LiquidSurfaceLook {
  double whiteWash = 0;          // opacity of the white layer over the glass
  double tintOpacity = 0;        // opacity of an optional tint; 0: the renderer draws none
  bool washBehindGlass = false;  // the older renderer puts the wash behind the blur
  SurfaceShadow shadow;
};

struct LiquidSurfaceStyle {
  // Where the desktop offers a true glass effect.
  static constexpr LiquidSurfaceLook glassLight{0.055, 0.23, false, {0.065, 13, 6}};
  static constexpr LiquidSurfaceLook glassDark{0.025, 0.23, false, {0.20, 13, 6}};
  // Elsewhere: a blur material, no tint.
  static constexpr LiquidSurfaceLook blurLight{0.16, 0, true, {0.05, 11, 5}};
  static constexpr LiquidSurfaceLook blurDark{0.04, 0, true, {0.17, 11, 5}};

  static constexpr double defaultCornerRadius = 16;
  static constexpr double groupingSpacing = 18;

  static constexpr const LiquidSurfaceLook& look(bool glassEffect, bool light) {
    return glassEffect ? (light ? glassLight : glassDark) : (light ? blurLight : blurDark);
  }
};

// The 0.9 pt rim drawn just inside a surface: a gradient from the top-leading
// to the bottom-trailing corner through four evenly spaced stops.
struct LiquidRimStyle {
  static constexpr double lineWidth = 0.9;
  static constexpr std::array<RgbColor, 4> light{
      {{1, 1, 1, 0.95}, {1, 1, 1, 0.35}, {0, 0, 0, 0.09}, {1, 1, 1, 0.55}}};
  static constexpr std::array<RgbColor, 4> dark{
      {{1, 1, 1, 0.47}, {1, 1, 1, 0.12}, {0, 0, 0, 0.20}, {1, 1, 1, 0.16}}};
};

// A glass card: the content padded on every side, full width, on a liquid
// surface without tint.
struct GlassCardStyle {
  static constexpr double defaultPadding = 16;
  static constexpr double cornerRadius = 17;
};

// A radial glow over the canvas, from `from` at its centre to clear.
struct CanvasGlow {
  bool centredTrailing = false;  // top-trailing corner; otherwise top-leading
  RgbColor from;
  double startRadius = 0;
  double endRadius = 0;
};

// The window background: a linear gradient from the top-leading to the
// bottom-trailing corner, with a radial glow over it.
struct CanvasLook {
  std::array<RgbColor, 3> gradient;
  CanvasGlow glow;
};

struct LiquidCanvasStyle {
  static constexpr CanvasLook light{
      {{{0.94, 0.96, 1.0, 0.71}, {0.9, 0.94, 0.99, 0.59}, {0.96, 0.98, 1.0, 0.73}}},
      {false, {1, 1, 1, 0.75}, 10, 680}};
  static constexpr CanvasLook dark{
      {{{0.12, 0.17, 0.23, 0.80}, {0.065, 0.09, 0.13, 0.84}, {0.12, 0.17, 0.23, 0.82}}},
      {true, {0.52, 0.66, 0.86, 0.20}, 5, 720}};
};

// The small upper-case section title (its colour is NimbraTheme::eyebrow).
struct SectionEyebrowStyle {
  static constexpr double fontSize = 10;
  static constexpr double letterSpacing = 1.6;
};

}  // namespace nimbra
