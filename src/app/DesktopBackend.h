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
#include <vector>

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
  // The last cut-out committed to the desktop and when, for measuring tools
  // (describeLastCutout's form); empty where the backend does not say.
  virtual std::string cutoutReport() const { return {}; }
  // Whether the desktop draws frames (title bars) around the interface's
  // windows; where it does not, the settings window brings its own.
  virtual bool drawsWindowFrames() const { return true; }

  // The interface's own windows where Qt cannot place or raise them: on
  // Wayland a client says nothing about where its windows go, and a popup
  // needs a parent window the tray's panel does not have. The desktop's
  // bridge does it instead (sway's IPC, a KWin script, the GNOME
  // extension). A window is named by its title, unique among the program's
  // windows, and is found among this process's windows; one that has not
  // appeared yet is waited for briefly.
  //
  // Whether the desktop places the interface's windows (the panel is then a
  // plain frameless window that asks to be placed; the tray item tells
  // where it was clicked). False: Qt does (X11).
  virtual bool placesInterfaceWindows() const { return false; }
  // Whether the tray is reached as a StatusNotifierItem of the program's own
  // rather than through Qt (Qt's tray needs a platform that offers it).
  virtual bool statusNotifierTray() const { return placesInterfaceWindows(); }
  // Moves the window to (x, y), its top-left corner in the desktop's layout
  // coordinates (top-left origin, y down), keeping the width x height
  // frame inside the work area of the output nearest that corner, above
  // the tiled windows where the desktop tiles. A frameless window (the
  // panel) gets no frame of the desktop's; the settings window keeps the
  // title bar the desktop draws.
  virtual void placeInterfaceWindow(const std::string& /*title*/, int /*x*/, int /*y*/,
                                    int /*width*/, int /*height*/, bool /*frameless*/) {}
  // Brings the window to the front with the focus, where the desktop does
  // not do so when Qt asks (sway only marks it urgent).
  virtual void raiseInterfaceWindow(const std::string& /*title*/) {}
  // A button of the desktop's own for the program, for a desktop without a
  // tray (the GNOME extension's, in the top bar): shown while `visible`.
  // Returns whether the desktop has one. A click on it is reported to
  // onProgramButton with where the button is, for the panel to open below.
  virtual bool showProgramButton(bool /*visible*/) { return false; }
  virtual void onProgramButton(std::function<void(int x, int y, int width, int height)> /*clicked*/) {}
  // The keys of the global shortcut as this desktop names them, e.g.
  // {"Ctrl", "Alt", "Super", "F"}.
  virtual std::vector<std::string> shortcutKeys() const { return {"Ctrl", "Alt", "Super", "F"}; }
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
