#pragma once

// A GNOME session composed for the core: the program's Shell extension
// (over the session bus) for the windows, the backdrop and the shortcut.
//
// Implements:
// - open(): connects to the session bus, registers with the extension and
//   reads its windows and monitors; every report of the extension updates
//   the shared snapshot, then the workspace announces it (monitors are read
//   again when they changed).
// - onLost(): called once when the bus goes, the shell goes or the
//   extension is switched off (nothing the program showed stays).
// - The program's own windows placed and raised through the extension, and
//   its top-bar button (for a shell without a tray) reported as
//   panelRequested.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/dbus/DbusConnection.h"
#include "backends/gnome/GnomeAccessibility.h"
#include "backends/gnome/GnomeHotkeys.h"
#include "backends/gnome/GnomePanelHost.h"
#include "backends/gnome/GnomeShellClient.h"
#include "backends/gnome/GnomeWindowCache.h"
#include "backends/gnome/GnomeWindowServer.h"
#include "backends/gnome/GnomeWorkspace.h"
#include "backends/linux/AutostartLoginItems.h"
#include "backends/linux/JsonSettingsDomains.h"
#include "backends/thread/ThreadWorkQueue.h"
#include "platform/Platform.h"

namespace nimbra::gnome {

struct GnomePlatformOptions {
  std::filesystem::path program;          // this executable, for the login item
  std::optional<std::string> identifier;  // the program's own
};

class GnomePlatform {
 public:
  static std::expected<std::unique_ptr<GnomePlatform>, std::string> open(MainLoop& loop,
                                                                         GnomePlatformOptions options);
  ~GnomePlatform();
  Platform platform(Updater& updater, SystemPreferences& system);
  void onLost(std::function<void()> callback);

  MainLoop& loop;
  std::unique_ptr<dbus::Connection> bus;
  std::unique_ptr<GnomeShellClient> client;
  GnomeWindowCache cache;
  std::unique_ptr<GnomeWindowServer> windows;
  std::unique_ptr<GnomeWorkspace> workspace;
  std::unique_ptr<GnomeAccessibility> accessibility;
  std::unique_ptr<GnomeHotkeys> hotkeys;
  std::unique_ptr<GnomePanelHost> panels;
  ThreadWorkQueues queues;
  std::unique_ptr<linux_backend::JsonSettingsDomains> settings;
  std::unique_ptr<linux_backend::AutostartLoginItems> loginItems;

 private:
  explicit GnomePlatform(MainLoop& mainLoop) : loop(mainLoop) {}
  void report(std::uint32_t what);
  void lost();
  std::function<void()> onLost_;
  bool lostOnce_ = false;
  Connection changed_;
  Connection released_;
};

}  // namespace nimbra::gnome
