#pragma once

// Hyprland as the shared compositor services see it
// (wayland/CompositorWindows.h): windows from the client and monitor lists,
// focus by address, and Hyprland's events turned into the workspace's
// announcements.
//
// Implements:
// - The dispatch syntax: from 0.55 Hyprland may read dispatches as Lua
//   (its configuration is Lua), before that always in the old word syntax.
//   At start "j/status" is asked: an answer naming a Lua configuration
//   means Lua, anything else (older versions know no status) the old
//   syntax. A refused dispatch is tried once in the other syntax, which is
//   kept when it works.
// - readWindows(): "j/monitors" then "j/clients" (HyprlandClients.h),
//   parsed only when either differs from the last time.
// - focusWindow(address): `focuswindow address:0x…`, or in Lua
//   `hl.dsp.focus({ window = "address:0x…" })`. Only the address, which
//   this program formats, goes into the request: never a title or class,
//   which Lua would run.
// - routeEvent(): activewindowv2 -> applicationActivated and
//   stackingChanged; openwindow, closewindow -> windowsChanged and
//   stackingChanged, then launched or terminated when the processes with
//   windows changed; movewindowv2, changefloatingmode, fullscreen, pin ->
//   windowsChanged and stackingChanged; windowtitlev2, minimized ->
//   windowsChanged; workspacev2, focusedmonv2, activespecialv2,
//   moveworkspacev2 (and their first versions) -> applicationActivated,
//   windowsChanged and stackingChanged. Other events are ignored.
//
// Not implemented:
// - Moves and resizes within a workspace are not announced by Hyprland:
//   readers poll while they need the geometry.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backends/hyprland/HyprlandIpc.h"
#include "backends/wayland/CompositorWindows.h"
#include "backends/wayland/CompositorWorkspace.h"
#include "backends/wayland/SnapshotCache.h"

namespace nimbra::hyprland {

enum class DispatchSyntax { words, lua };

DispatchSyntax syntaxOfStatus(std::string_view answer);
std::string focusRequest(DispatchSyntax syntax, std::int64_t address);
// Hyprland answers "ok" to a request it carried out.
bool carriedOut(const std::expected<std::string, std::string>& answer);

class HyprlandCompositor final : public wayland::CompositorIpc {
 public:
  explicit HyprlandCompositor(HyprlandIpc& ipc);
  std::optional<wayland::CompositorSnapshot> readWindows() override;
  bool focusWindow(std::int64_t id) override;

  DispatchSyntax syntax() const { return syntax_; }
  // Sends the request made for the current syntax; on a refusal, the one
  // made for the other syntax, which then becomes the current one.
  bool inEitherSyntax(const std::function<std::string(DispatchSyntax)>& makeRequest);
  HyprlandIpc& ipc() { return ipc_; }

 private:
  HyprlandIpc& ipc_;
  std::atomic<DispatchSyntax> syntax_;
  wayland::ParsedAnswer parsed_;
};

void routeEvent(const Event& event, wayland::CompositorWorkspace& workspace);

}  // namespace nimbra::hyprland
