#pragma once

// The windows of a Wayland compositor that tells its clients about them over
// an IPC socket of its own (sway, Hyprland), as the shared services of this
// folder read them: one snapshot per read, since such compositors announce
// some changes and not others (neither announces every move).
//
// Implements:
// - CompositorWindow / CompositorSnapshot: what a compositor's reply is read
//   into: per window an id the compositor acts on, the process, the
//   application's identifier, title, frame (layout coordinates, decorations
//   included), floating, visible and focused; windows front to back.
// - CompositorIpc: what a compositor backend offers the shared services: a
//   fresh snapshot, and the focus of one window by its id.
//
// Not implemented:
// - Window layers: these compositors draw floating windows above tiled ones
//   and nothing else; the order of the snapshot says it all.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/wayland/OutputLayout.h"
#include "platform/Geometry.h"
#include "platform/Identifiers.h"

namespace nimbra::wayland {

struct CompositorWindow {
  std::int64_t id = 0;  // the compositor's own id (sway's con_id, Hyprland's address)
  std::optional<ProcessID> pid;
  std::optional<std::string> appId;     // Wayland windows
  std::optional<std::string> x11Class;  // Xwayland windows
  std::optional<std::string> title;
  Rect frame;  // layout coordinates (top-left origin, y down), title bar included
  bool floating = false;
  bool visible = false;
  bool focused = false;
  bool xwayland = false;
  // Full screen by the compositor's own state (drawn above everything else
  // of its workspace); a maximised window is not.
  bool fullscreen = false;
  friend bool operator==(const CompositorWindow&, const CompositorWindow&) = default;
};

struct CompositorSnapshot {
  std::vector<OutputGeometry> outputs;
  std::vector<CompositorWindow> windows;  // front to back
  std::optional<std::int64_t> focused;
};

class CompositorIpc {
 public:
  virtual ~CompositorIpc() = default;
  // A fresh read; none when the compositor cannot be read. Thread-safe.
  virtual std::optional<CompositorSnapshot> readWindows() = 0;
  // False when the compositor refuses it or cannot be reached.
  virtual bool focusWindow(std::int64_t id) = 0;
};

}  // namespace nimbra::wayland
