#pragma once

// The window list and the monitors of a GNOME session, from the extension's
// last report (no call per read: the extension reports every change).
//
// Implements:
// - onScreenWindows(): the windows that are not minimised, front to back:
//   number = the shell's stable window id, owner = pid, layer 0, alpha 1,
//   title, the frame in screen space (once a monitor is known). The
//   backdrop (an actor of the shell, which the extension lists where the
//   shell stacks it) stands for the program's shown panels: one record per
//   panel there, with the panel's number and size only (it is no window of
//   the program's to keep clear), owned by this process, so that the core
//   sees its panels' real place. With the positions the screen choices
//   apply (a full-screen window judged by its frame: the shell's top bar
//   keeps a maximised one from covering its monitor) and the program's own
//   windows keep holes in compatibility mode.
// - screens(): the monitors, the primary first, in screen space; the
//   visible frame is the work area (without the top bar).
//
// Not implemented:
// - Records carry no role or transient-for: the focus window's own dialogs
//   and menus are not told apart (they stay clear only where the shell
//   keeps them above the backdrop).

#include "backends/gnome/GnomePanelHost.h"
#include "backends/gnome/GnomeWindowCache.h"
#include "platform/WindowServer.h"

namespace nimbra::gnome {

std::vector<RawWindowRecord> windowRecords(const ShellSnapshot& snapshot, const std::vector<PanelEntry>& panels,
                                          ProcessID ownPid);
std::vector<Screen> screensOf(const ShellSnapshot& snapshot);

class GnomeWindowServer final : public WindowServer {
 public:
  GnomeWindowServer(const GnomeWindowCache& cache, const GnomePanelHost& panels)
      : cache_(cache), panels_(panels) {}
  WindowList onScreenWindows() override;
  std::vector<Screen> screens() override { return screensOf(*cache_.get()); }

 private:
  const GnomeWindowCache& cache_;
  const GnomePanelHost& panels_;
};

}  // namespace nimbra::gnome
