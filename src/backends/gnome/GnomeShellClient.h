#pragma once

// The program's side of the GNOME Shell extension's D-Bus object: the
// shell's windows (kept current from the extension's change reports), its
// monitors, activation, the backdrop and the top-bar button, and the
// extension's news (the shortcut, a click on the button, its own end).
//
// The extension answers only the connection that registered with it, so a
// program has exactly one client. Main thread only.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/dbus/DbusConnection.h"
#include "backends/gnome/GnomeStyle.h"
#include "model/Signal.h"
#include "platform/Geometry.h"

namespace nimbra::gnome {

inline constexpr const char* kExtensionUuid = "nimbra@brisval.com";

struct ShellWindow {
  std::uint64_t id = 0;
  std::string title;
  std::uint32_t pid = 0;
  std::string wmClass;
  std::string appId;  // the desktop entry's name ("org.gnome.Foo.desktop"), or empty
  Rect frame;
  bool minimised = false;
  friend bool operator==(const ShellWindow&, const ShellWindow&) = default;
};

// The program's backdrop in the list: where the shell stacks it.
inline constexpr std::uint64_t kBackdropEntry = 0;

struct ShellWindows {
  // With the backdrop, while shown, as an entry of id kBackdropEntry.
  std::vector<ShellWindow> bottomToTop;
  std::uint64_t focus = 0;  // 0: no window has the focus
};

struct ShellMonitor {
  Rect frame;
  Rect workArea;  // without the top bar
};

// What changed, as the extension reports it (once per frame at most).
enum ShellChange : std::uint32_t {
  kWindowsChanged = 1,   // a window came, went, was retitled or (un)minimised
  kStackingChanged = 2,
  kGeometryChanged = 4,  // moved or resized
  kFocusChanged = 8,
};

enum class BackdropMode { stationary, compatibility };

class GnomeShellClient {
 public:
  // Registers with the extension and reads the windows, waiting for both
  // (start-up). Fails with the extension's or the bus's word.
  static std::expected<std::unique_ptr<GnomeShellClient>, std::string> open(dbus::Connection& bus);
  ~GnomeShellClient();

  const ShellWindows& windows() const { return windows_; }
  // Asks the shell now, waiting; empty when it does not answer.
  std::vector<ShellMonitor> monitors();

  void activate(std::uint64_t window);
  // Cut-outs are relative to the window's frame, so that they follow it.
  void showBackdrop(std::uint64_t window, BackdropMode mode, const GnomeStyle& style,
                    const std::vector<Rect>& cutouts);
  void restyleBackdrop(const GnomeStyle& style);
  void hideBackdrop();
  void setPanelButton(bool visible);
  // The program's own window titled `title`: moved to (x, y) and activated
  // (a frameless one kept above the others), or only activated.
  void placeWindow(const std::string& title, int x, int y, bool frameless);
  void raiseWindow(const std::string& title);
  // The shortcut's accelerators in the shell's notation; none takes it away.
  void setShortcut(const std::vector<std::string>& accelerators);

  // After the windows were updated from a change report.
  Signal<std::uint32_t> changed;
  Signal<> shortcutPressed;
  // Where the top-bar button is, for the panel to open below it.
  Signal<Rect> panelRequested;
  // The extension was switched off or the shell went: nothing it showed
  // remains, and nothing more will come.
  Signal<> released;

 private:
  explicit GnomeShellClient(dbus::Connection& bus) : bus_(bus) {}
  std::expected<void, std::string> subscribe();
  // Sends a call whose arguments `write` appends; a refusal is logged.
  void send(const char* member, const std::function<int(sd_bus_message*)>& write);
  void release();

  dbus::Connection& bus_;
  ShellWindows windows_;
  std::vector<dbus::Slot> subscriptions_;
  std::map<std::uint64_t, dbus::Slot> pending_;
  std::uint64_t nextCall_ = 1;
  std::string shellOwner_;
  bool released_ = false;
};

// The windows in a GetWindows reply or a WindowsChanged signal, after
// `skip` leading arguments of the types given (the signal's "u").
std::expected<ShellWindows, std::string> readWindows(const dbus::Message& message, const char* skip = "");

}  // namespace nimbra::gnome
