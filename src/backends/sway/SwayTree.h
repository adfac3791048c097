#pragma once

// sway's layout tree (GET_TREE) read into the windows and outputs the
// program needs, as pure rules over the JSON text.
//
// Implements:
// - Windows are the tree's views: containers without children that carry a
//   pid, an app_id or an X11 window (Xwayland). Per window: the container
//   id, pid, app_id (Wayland) or the X11 class (Xwayland, from
//   window_properties), title (name), floating (a floating_con or a view
//   inside one), visible, focused, and its frame: the rect (content and
//   borders) joined with the title bar. deco_rect is relative to the parent
//   container's own origin (its rect above its own title bar), or to the
//   workspace for floating containers; tabbed and stacked title bars thus
//   land in the parent's header.
// - Order, front to back: per workspace a full-screen window (its
//   container's fullscreen_mode set) first, then the floating windows (the
//   last of floating_nodes is drawn on top) before the tiled ones;
//   workspaces in the tree's order, the visible workspace of each output
//   first. The scratchpad (__i3) is read too; its windows are not visible.
// - Outputs: the active outputs' rects (layout coordinates, top-left
//   origin, y down), the __i3 pseudo output left out.
// - The focused window: the view whose focused flag is set (none when a
//   workspace, a layer surface or nothing has the focus).
// - Only the fields above are kept: a filter drops every other key while
//   parsing.
//
// Not implemented:
// - Sticky floating windows are listed on their workspace only.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/wayland/CompositorWindows.h"
#include "backends/wayland/OutputLayout.h"
#include "platform/Geometry.h"
#include "platform/Identifiers.h"

namespace nimbra::sway {

using SwayWindow = wayland::CompositorWindow;
using SwayTree = wayland::CompositorSnapshot;

std::expected<SwayTree, std::string> parseTree(std::string_view json);

// The union of two rectangles; an empty one adds nothing.
Rect unite(const Rect& a, const Rect& b);

}  // namespace nimbra::sway
