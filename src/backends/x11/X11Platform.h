#pragma once

// The whole X11 desktop in one object, for the program's composition.
//
// Implements: the program's own connection (attached to the main loop), the
// window list, applications, geometry reads, the shortcut, the panels, work
// queues on real threads, settings files for the current user and the XDG
// autostart login item. The panel host's capability changes reach
// subscribers as WorkspaceEvent::capabilitiesChanged.
//
// Not implemented here: the updater and the system preferences (languages,
// light or dark look) are the composition's own; platform() takes them.
//
// Order of destruction: services before the connection, the connection
// before the loop (which the caller owns and must outlive this object).

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "backends/linux/AutostartLoginItems.h"
#include "backends/linux/JsonSettingsDomains.h"
#include "backends/thread/ThreadWorkQueue.h"
#include "backends/x11/X11Accessibility.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Hotkeys.h"
#include "backends/x11/X11PanelHost.h"
#include "backends/x11/X11WindowServer.h"
#include "backends/x11/X11Workspace.h"

namespace nimbra::x11 {

struct X11PlatformOptions {
  const char* display = nullptr;    // null: $DISPLAY
  std::filesystem::path resources;  // where the panels find their grain image
  std::filesystem::path program;    // this executable, for the login item
};

class X11Platform {
 public:
  // Opens the display; the error says why it could not be opened.
  static std::expected<std::unique_ptr<X11Platform>, std::string> open(MainLoop& loop,
                                                                       X11PlatformOptions options);
  ~X11Platform();

  // Everything the core may ask for, with the composition's updater and
  // system preferences.
  Platform platform(Updater& updater, SystemPreferences& system);
  // Called once, on the main thread, when the X server goes away.
  void onLost(std::function<void()> callback) { connection->onLost(std::move(callback)); }

  MainLoop& loop;
  std::unique_ptr<X11Connection> connection;
  std::unique_ptr<X11WindowServer> windows;
  std::unique_ptr<X11Workspace> workspace;
  std::unique_ptr<X11Accessibility> accessibility;
  std::unique_ptr<X11Hotkeys> hotkeys;
  std::unique_ptr<X11PanelHost> panels;
  ThreadWorkQueues queues;
  std::unique_ptr<linux_backend::JsonSettingsDomains> settings;
  std::unique_ptr<linux_backend::AutostartLoginItems> loginItems;

 private:
  explicit X11Platform(MainLoop& mainLoop) : loop(mainLoop) {}
};

}  // namespace nimbra::x11
