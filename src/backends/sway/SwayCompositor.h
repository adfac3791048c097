#pragma once

// sway as the shared compositor services see it (wayland/CompositorWindows.h):
// windows from the layout tree, focus by container id, and sway's events
// turned into the workspace's announcements.
//
// Implements:
// - readWindows(): one GET_TREE (SwayTree.h says what is read), parsed
//   only when it differs from the last one.
// - focusWindow(id): `[con_id=N] focus`; false when sway refuses it.
// - routeEvent(): window focus -> applicationActivated and
//   stackingChanged; new, close -> windowsChanged and stackingChanged, then
//   launched or terminated when the processes with windows changed; title,
//   move, fullscreen_mode, urgent, mark -> windowsChanged; floating ->
//   windowsChanged and stackingChanged; workspace focus, init, empty, move
//   -> applicationActivated, windowsChanged and stackingChanged. Other
//   messages are ignored.

#include <cstdint>
#include <optional>

#include "backends/sway/SwayIpc.h"
#include "backends/wayland/CompositorWindows.h"
#include "backends/wayland/CompositorWorkspace.h"
#include "backends/wayland/SnapshotCache.h"

namespace nimbra::sway {

class SwayCompositor final : public wayland::CompositorIpc {
 public:
  explicit SwayCompositor(SwayIpc& ipc) : ipc_(ipc) {}
  std::optional<wayland::CompositorSnapshot> readWindows() override;
  bool focusWindow(std::int64_t id) override;

 private:
  SwayIpc& ipc_;
  wayland::ParsedAnswer parsed_;
};

// One message of the event socket, for the workspace.
void routeEvent(const Message& message, wayland::CompositorWorkspace& workspace);

}  // namespace nimbra::sway
