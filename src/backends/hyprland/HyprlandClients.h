#pragma once

// Hyprland's window and monitor lists (the JSON answers of "j/clients" and
// "j/monitors") read into the shared compositor snapshot, as pure rules.
//
// Implements:
// - Monitors: enabled monitors' logical rects: position, and the mode's
//   size divided by the scale (width and height swapped for the rotating
//   transforms 1, 3, 5 and 7); each monitor's active and special
//   workspace.
// - Windows: mapped clients. id = the address (hexadecimal "0x…"; a client
//   without a readable address is left out), pid, class (the app id, or the
//   X11 class for Xwayland clients), title, frame = at and size (layout
//   coordinates; Hyprland draws no title bars), floating, xwayland.
//   Visible: not hidden, and on a workspace a monitor shows (its active or
//   its open special workspace), or pinned.
// - Order, front to back: visible before hidden; full-screen windows, then
//   floating ones, then tiled ones; within each, the most recently focused
//   first (focusHistoryID 0 is the focused window).
// - The focused window: the visible window with focusHistoryID 0.
//
// Not implemented:
// - Hyprland does not say how windows overlap; floating windows focused
//   less recently may in fact lie above others after a move.
// - Borders (drawn outside at/size) are not part of the frame.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/wayland/CompositorWindows.h"

namespace nimbra::hyprland {

struct Monitor {
  wayland::OutputGeometry output;
  std::int64_t activeWorkspace = 0;
  std::int64_t specialWorkspace = 0;  // 0: none open
};

std::expected<std::vector<Monitor>, std::string> parseMonitors(std::string_view json);
std::expected<wayland::CompositorSnapshot, std::string> parseClients(
    std::string_view json, const std::vector<Monitor>& monitors);

// "0x55d0c0a3b2f0" -> its value; none for anything else.
std::optional<std::int64_t> parseAddress(std::string_view text);
// The address as Hyprland writes it.
std::string formatAddress(std::int64_t address);

}  // namespace nimbra::hyprland
