#pragma once

// Wayland outputs and the program's screen space, as pure rules.
//
// Implements:
// - Logical output rectangles (zxdg_output_v1: origin at the top left of
//   the compositor's layout, y down, in logical units) converted to screen
//   space (Geometry.h: origin at the bottom left of the primary screen, y
//   up) and back, with the primary output's rectangle P:
//     x = L.x - P.x,  y = (P.y + P.height) - (L.y + L.height).
// - The primary output: Wayland has none, so it is the output whose logical
//   rectangle holds the layout's origin, else the one nearest the top left
//   (smallest y, then x). The core's screens list it first, the others in
//   the order the compositor announced them.
// - bufferPlan(): the buffer a surface of a logical size draws into. With
//   a fractional scale (wp_fractional_scale_v1, in 120ths) and a viewporter
//   the buffer is the logical size times the scale, rounded half away from
//   zero, shown through a viewport of the logical size; otherwise the
//   output's integer scale multiplies the size and is the buffer scale.
//
// Not implemented:
// - Usable areas: a screen's visible frame is its whole frame (Wayland
//   tells clients nothing about panels and docks of the desktop).
// - Rotated outputs are taken as the logical size says (xdg-output gives
//   the rotated size).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/WindowServer.h"

namespace nimbra::wayland {

struct OutputGeometry {
  std::string name;
  Rect logical;  // compositor layout: top-left origin, y down
  int scale = 1;
  friend bool operator==(const OutputGeometry&, const OutputGeometry&) = default;
};

inline Rect toScreenSpace(const Rect& logical, const Rect& primary) {
  return Rect{logical.x - primary.x, primary.maxY() - logical.maxY(), logical.width,
              logical.height};
}

inline Rect fromScreenSpace(const Rect& screen, const Rect& primary) {
  return Rect{screen.x + primary.x, primary.maxY() - screen.maxY(), screen.width, screen.height};
}

// Index of the primary output; none for an empty list.
std::optional<std::size_t> primaryOutput(const std::vector<OutputGeometry>& outputs);

// The outputs in the core's order (primary first), as the core's screens.
std::vector<Screen> screensFor(const std::vector<OutputGeometry>& outputs);

// Indices of `outputs` in the order screensFor() lists them.
std::vector<std::size_t> screenOrder(const std::vector<OutputGeometry>& outputs);

struct BufferPlan {
  int width = 0;   // buffer pixels
  int height = 0;
  int bufferScale = 1;         // wl_surface.set_buffer_scale
  bool viewport = false;       // wp_viewport destination = the logical size
  double pixelsPerUnit = 1;    // buffer pixels per logical unit
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const BufferPlan&, const BufferPlan&) = default;
};

// `fractional120`: the preferred scale in 120ths, when the compositor sent
// one and a viewporter is there to show the buffer at the logical size.
BufferPlan bufferPlan(int logicalWidth, int logicalHeight, int integerScale,
                      std::optional<std::uint32_t> fractional120);

}  // namespace nimbra::wayland
