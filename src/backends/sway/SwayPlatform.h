#pragma once

// A sway desktop composed for the core: the IPC services of this folder and
// the shared Wayland backend's layer-shell panels.
//
// Implements:
// - open(): connects to $SWAYSOCK (requests) and subscribes a second socket
//   to window, workspace and binding events, which go to the workspace and
//   the shortcut; connects to the Wayland display for the panels and
//   outputs (screens changed from the outputs, capabilities changed from
//   the panel host).
// - onLost(): called once when either the event socket or the Wayland
//   connection goes.
//
// Not implemented:
// - Blur: sway has none; the panel host says so and the core draws mist.
// - Every geometry read is a GET_TREE of its own (a position and a size
//   read are two); the tree is read only when the core asks.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "backends/linux/AutostartLoginItems.h"
#include "backends/linux/JsonSettingsDomains.h"
#include "backends/sway/SwayCompositor.h"
#include "backends/sway/SwayHotkeys.h"
#include "backends/sway/SwayIpc.h"
#include "backends/wayland/CompositorAccessibility.h"
#include "backends/wayland/CompositorWindowServer.h"
#include "backends/wayland/CompositorWorkspace.h"
#include "backends/wayland/SnapshotCache.h"
#include "backends/thread/ThreadWorkQueue.h"
#include "backends/wayland/WaylandConnection.h"
#include "backends/wayland/WaylandOutputs.h"
#include "backends/wayland/WaylandPanelHost.h"
#include "platform/Platform.h"

namespace nimbra::sway {

struct SwayPlatformOptions {
  std::string socket;               // sway's IPC socket ($SWAYSOCK)
  std::filesystem::path resources;  // where the panels find their grain image
  std::filesystem::path program;    // this executable, for the login item
  std::optional<std::string> identifier;  // the program's own
  std::string shortcutTag = "brisval-nimbra";
};

class SwayPlatform {
 public:
  static std::expected<std::unique_ptr<SwayPlatform>, std::string> open(MainLoop& loop,
                                                                        SwayPlatformOptions options);
  ~SwayPlatform();
  Platform platform(Updater& updater, SystemPreferences& system);
  void onLost(std::function<void()> callback);

  MainLoop& loop;
  std::unique_ptr<SwayIpc> ipc;
  std::unique_ptr<SwayCompositor> compositor;
  // What the shared services read through: one read serves a whole pass.
  std::unique_ptr<wayland::SnapshotCache> snapshots;
  std::unique_ptr<wayland::CompositorWindowServer> windows;
  std::unique_ptr<wayland::CompositorWorkspace> workspace;
  std::unique_ptr<wayland::CompositorAccessibility> accessibility;
  std::unique_ptr<SwayHotkeys> hotkeys;
  std::unique_ptr<SwayEvents> events;
  std::unique_ptr<wayland::WaylandConnection> wayland;
  std::unique_ptr<wayland::WaylandOutputs> outputs;
  std::unique_ptr<wayland::WaylandPanelHost> panels;
  ThreadWorkQueues queues;
  std::unique_ptr<linux_backend::JsonSettingsDomains> settings;
  std::unique_ptr<linux_backend::AutostartLoginItems> loginItems;

 private:
  explicit SwayPlatform(MainLoop& mainLoop) : loop(mainLoop) {}
  void lost();
  std::function<void()> onLost_;
  bool lostOnce_ = false;
  Connection outputsChanged_;
};

}  // namespace nimbra::sway
