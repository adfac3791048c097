#pragma once

// A KWin (Plasma) Wayland desktop composed for the core: the script bridge
// and the services over its reports, and the shared Wayland backend's
// layer-shell panels.
//
// Implements:
// - open(): connects to the Wayland display (panels, outputs), then opens
//   the bridge (KWinBridge.h), which loads our script into KWin and waits
//   for its first report. Every report updates the window list and then
//   the workspace's events; the script's shortcut call reaches the hotkey
//   service; commands (activation) go back through the bridge.
// - Stationary panels are toplevels the script keeps directly below the
//   anchor (KWinPanelStacker.h), so ordersBelowWindows is true; the
//   compatibility backdrop floats above the windows with cut-outs
//   (layer-shell).
// - onLost(): called once when KWin leaves the bus, the bus goes or the
//   Wayland connection goes.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/kwin/KWinAccessibility.h"
#include "backends/kwin/KWinBridge.h"
#include "backends/kwin/KWinHotkeys.h"
#include "backends/kwin/KWinPanelStacker.h"
#include "backends/kwin/KWinWindowServer.h"
#include "backends/kwin/KWinWorkspace.h"
#include "backends/linux/AutostartLoginItems.h"
#include "backends/linux/JsonSettingsDomains.h"
#include "backends/thread/ThreadWorkQueue.h"
#include "backends/wayland/WaylandConnection.h"
#include "backends/wayland/WaylandOutputs.h"
#include "backends/wayland/WaylandPanelHost.h"
#include "platform/Platform.h"

namespace nimbra::kwin {

struct KWinPlatformOptions {
  std::filesystem::path resources;  // the panels' grain image and the KWin script
  std::filesystem::path program;    // this executable, for the login item
  std::string identifier;           // the program's own: its bus name
  std::filesystem::path runtimeFolder;
  bool useConstrain = true;  // see KWinBridgeOptions
};

class KWinPlatform {
 public:
  static std::expected<std::unique_ptr<KWinPlatform>, std::string> open(MainLoop& loop,
                                                                        KWinPlatformOptions options);
  ~KWinPlatform();
  Platform platform(Updater& updater, SystemPreferences& system);
  void onLost(std::function<void()> callback) { onLost_ = std::move(callback); }

  MainLoop& loop;
  std::unique_ptr<wayland::WaylandConnection> wayland;
  std::unique_ptr<wayland::WaylandOutputs> outputs;
  std::unique_ptr<wayland::WaylandPanelHost> panels;
  std::unique_ptr<KWinBridge> bridge;
  std::unique_ptr<KWinWindowServer> windows;
  std::unique_ptr<KWinWorkspace> workspace;
  std::unique_ptr<KWinAccessibility> accessibility;
  std::unique_ptr<KWinHotkeys> hotkeys;
  std::unique_ptr<KWinPanelStacker> stacker;
  ThreadWorkQueues queues;
  std::unique_ptr<linux_backend::JsonSettingsDomains> settings;
  std::unique_ptr<linux_backend::AutostartLoginItems> loginItems;

 private:
  explicit KWinPlatform(MainLoop& mainLoop) : loop(mainLoop) {}
  void lost();
  std::function<void()> onLost_;
  bool lostOnce_ = false;
  Connection outputsChanged_;
};

}  // namespace nimbra::kwin
