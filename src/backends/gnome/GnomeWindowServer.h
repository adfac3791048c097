#pragma once

// The window list and the monitors of a GNOME session, from the extension's
// last report (no call per read: the extension reports every change).
//
// Implements:
// - onScreenWindows(): the windows that are not minimised, front to back:
//   number = the shell's stable window id, owner = pid, layer 0, alpha 1,
//   title, frame size. The backdrop is an actor of the shell, no window, so
//   it is not listed.
// - screens(): the monitors, the primary first, in screen space; the
//   visible frame is the work area (without the top bar).

#include "backends/gnome/GnomeWindowCache.h"
#include "platform/WindowServer.h"

namespace nimbra::gnome {

std::vector<RawWindowRecord> windowRecords(const ShellSnapshot& snapshot);
std::vector<Screen> screensOf(const ShellSnapshot& snapshot);

class GnomeWindowServer final : public WindowServer {
 public:
  explicit GnomeWindowServer(const GnomeWindowCache& cache) : cache_(cache) {}
  WindowList onScreenWindows() override { return windowRecords(*cache_.get()); }
  std::vector<Screen> screens() override { return screensOf(*cache_.get()); }

 private:
  const GnomeWindowCache& cache_;
};

}  // namespace nimbra::gnome
