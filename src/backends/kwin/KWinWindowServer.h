#pragma once

// KWin's windows as the script last reported them, for the core's window
// list and for the other KWin services.
//
// Implements:
// - update(): takes a snapshot; each KWin window id gets a window number
//   of its own for as long as the window lives (numbers are never reused).
// - onScreenWindows(): the ordinary windows (normal windows and dialogs)
//   and the menus, popups and tooltips that are not minimised, front to
//   back, as raw records: number, pid, layer (0, or the popup-menu layer 101
//   for menus, popups and tooltips, never locked), title, the frame in
//   screen space (once an output is known), whether KWin made the window
//   full-screen, its role (dialog, modal dialog, menu, popup, tooltip) and
//   the listed window it is transient for, so that the focus window's own
//   dialogs and menus stay clear. The program's own layer-shell
//   panels are not listed (KWin calls them normal windows: they are told by
//   this process's pid and having neither title nor application id). With the
//   positions the screen choices apply and the program's own windows keep
//   holes in compatibility mode.
// - screens(): as the platform gives them (the Wayland outputs); frames are
//   converted from KWin's layout with the primary output's top-left corner
//   the platform gives. Neither touches Wayland here, so that the window
//   list command stays free of the Wayland and drawing libraries.
// - Reads from any thread (a lock guards the snapshot); updates on the main
//   thread.
//
// Not implemented:
// - Windows on other virtual desktops are listed like the others.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backends/kwin/KWinSnapshot.h"
#include "platform/WindowServer.h"

namespace nimbra::kwin {

// One window as the services use it: its number, and the frame in the
// top-left space of the primary output.
struct KWinWindowView {
  WindowNumber number = 0;
  KWinWindow window;
  Rect topLeftFrame;
  std::optional<WindowNumber> transientFor;  // the listed window it serves
};

struct KWinView {
  // Front to back: ordinary windows, and the menus, popups and tooltips
  // that serve them.
  std::vector<KWinWindowView> windows;
  std::optional<WindowNumber> active;
  bool constrain = false;
  bool shortcut = false;
  // The primary output's height, to turn top-left frames into screen space;
  // 0 while no output is known.
  double primaryHeight = 0;
};

class KWinWindowServer final : public WindowServer {
 public:
  struct Layout {
    // The primary output's top-left corner in KWin's layout.
    std::function<Point()> origin;
    std::function<std::vector<Screen>()> screens;
  };
  explicit KWinWindowServer(Layout layout) : layout_(std::move(layout)) {}

  std::vector<RawWindowRecord> onScreenWindows() override;
  std::vector<Screen> screens() override;

  void update(const KWinSnapshot& snapshot);
  KWinView view() const;
  // KWin's id of a window number; empty when unknown.
  std::string idOf(WindowNumber number) const;

 private:
  Layout layout_;
  mutable std::mutex mutex_;
  KWinView view_;
  std::map<std::string, WindowNumber> numbers_;
  std::map<WindowNumber, std::string> ids_;
  WindowNumber next_ = 1;
};

// The records of a view's windows that are not minimised.
std::vector<RawWindowRecord> windowRecords(const KWinView& view);

}  // namespace nimbra::kwin
