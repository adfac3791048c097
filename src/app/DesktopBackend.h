#pragma once

// One desktop, as the desktop program composes it: whichever backend the
// session was found to be (x11 today; KWin, GNOME, sway and Hyprland to
// come) hands the program the same things, so that there is one desktop
// program and never a copy of it per desktop.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/BackendChoice.h"
#include "platform/Platform.h"

namespace nimbra::app {

class DesktopBackend {
 public:
  virtual ~DesktopBackend() = default;

  // Everything the core may ask of this desktop, with the composition's
  // updater and system preferences. What the desktop can draw and whether
  // its panels can sit directly below a window is the bundle's
  // `panels.capabilities()`.
  virtual Platform platform(Updater& updater, SystemPreferences& system) = 0;
  // The user's settings files on this desktop.
  virtual SettingsDomains& settings() = 0;
  // Called once, on the main thread, when the desktop's connection is lost.
  virtual void onLost(std::function<void()> callback) = 0;
  // What was lost, for the last line the program prints ("the X server").
  virtual std::string_view connectionName() const = 0;
  // Asks the desktop to blur behind one of the interface's own windows (its
  // native id, as Qt gives it); a desktop that cannot does nothing.
  virtual void blurBehindInterfaceWindow(std::uintptr_t window, bool translucent) = 0;
  // What the program has asked of the desktop so far, for measuring tools
  // ("window-list-reads N" where the desktop is read by request); empty where
  // nothing is counted.
  virtual std::string requestCounts() const { return {}; }
};

struct DesktopOptions {
  std::filesystem::path resources;  // where the panels find their grain image
  std::filesystem::path program;    // this executable, for the login item
};

struct DesktopBackendFactory {
  // Qt's platform plugin for the interface on this desktop.
  const char* qtPlatform = "";
  // Why the desktop does not answer, asked before Qt starts (Qt aborts when
  // it cannot connect); none when it answers.
  std::function<std::optional<std::string>()> unreachable;
  std::function<std::expected<std::unique_ptr<DesktopBackend>, std::string>(
      MainLoop& loop, const DesktopOptions& options)>
      open;
};

// The backend of `kind` in this build; none when this build has none for it.
std::optional<DesktopBackendFactory> desktopBackendFactory(DesktopKind kind);

}  // namespace nimbra::app
