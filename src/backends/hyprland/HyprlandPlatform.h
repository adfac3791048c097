#pragma once

// A Hyprland desktop composed for the core: the IPC services of this folder
// over the shared compositor services, and the shared Wayland backend's
// layer-shell panels.
//
// Implements:
// - open(): checks the request socket, reads the dispatch syntax, connects
//   the event socket (window, workspace and configuration events go to the
//   workspace and the shortcut) and the Wayland display for the panels and
//   outputs (screens changed from the outputs, capabilities changed from
//   the panel host).
// - onLost(): called once when either the event socket or the Wayland
//   connection goes.
//
// Not implemented:
// - Stationary mode: layer surfaces cannot lie between two windows.
// - Blur is what the panel host finds (ext-background-effect where
//   Hyprland offers it).

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/hyprland/HyprlandCompositor.h"
#include "backends/hyprland/HyprlandHotkeys.h"
#include "backends/hyprland/HyprlandIpc.h"
#include "backends/linux/AutostartLoginItems.h"
#include "backends/linux/JsonSettingsDomains.h"
#include "backends/thread/ThreadWorkQueue.h"
#include "backends/wayland/CompositorAccessibility.h"
#include "backends/wayland/CompositorWindowServer.h"
#include "backends/wayland/CompositorWorkspace.h"
#include "backends/wayland/SnapshotCache.h"
#include "backends/wayland/WaylandConnection.h"
#include "backends/wayland/WaylandOutputs.h"
#include "backends/wayland/WaylandPanelHost.h"
#include "platform/Platform.h"

namespace nimbra::hyprland {

struct HyprlandPlatformOptions {
  std::filesystem::path folder;     // the instance's socket folder
  std::filesystem::path resources;  // where the panels find their grain image
  std::filesystem::path program;    // this executable, for the login item and the shortcut
  std::optional<std::string> identifier;  // the program's own
};

class HyprlandPlatform {
 public:
  static std::expected<std::unique_ptr<HyprlandPlatform>, std::string> open(
      MainLoop& loop, HyprlandPlatformOptions options);
  ~HyprlandPlatform();
  Platform platform(Updater& updater, SystemPreferences& system);
  void onLost(std::function<void()> callback);

  MainLoop& loop;
  std::unique_ptr<HyprlandIpc> ipc;
  std::unique_ptr<HyprlandCompositor> compositor;
  // What the shared services read through: one read serves a whole pass.
  std::unique_ptr<wayland::SnapshotCache> snapshots;
  std::unique_ptr<wayland::CompositorWindowServer> windows;
  std::unique_ptr<wayland::CompositorWorkspace> workspace;
  std::unique_ptr<wayland::CompositorAccessibility> accessibility;
  std::unique_ptr<HyprlandHotkeys> hotkeys;
  std::unique_ptr<HyprlandEvents> events;
  std::unique_ptr<wayland::WaylandConnection> wayland;
  std::unique_ptr<wayland::WaylandOutputs> outputs;
  std::unique_ptr<wayland::WaylandPanelHost> panels;
  ThreadWorkQueues queues;
  std::unique_ptr<linux_backend::JsonSettingsDomains> settings;
  std::unique_ptr<linux_backend::AutostartLoginItems> loginItems;

 private:
  explicit HyprlandPlatform(MainLoop& mainLoop) : loop(mainLoop) {}
  void lost();
  std::function<void()> onLost_;
  bool lostOnce_ = false;
  Connection outputsChanged_;
};

}  // namespace nimbra::hyprland
