/*
 * Builds the core's window records front to back from the cached snapshot, putting the program's
 * shown panels where the backdrop is stacked. It also lists the monitors in screen space. Both
 * read only the cache, so no read waits on the shell.
 */
#include "backends/gnome/GnomeWindowServer.h"

#include <unistd.h>

namespace nimbra::gnome {

std::vector<RawWindowRecord> windowRecords(const ShellSnapshot& snapshot, const std::vector<PanelEntry>& panels,
                                          ProcessID ownPid) {
  std::vector<RawWindowRecord> out;
  const auto& list = snapshot.windows.bottomToTop;
  // Reverse walk, so records come out top-most first.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->id == kBackdropEntry) {
      // Each panel takes the backdrop's place in the stack, in the panel host's order; its bounds
      // set only width and height.
      for (const auto& p : panels) {
        RawWindowRecord r;
        r.number = static_cast<double>(p.number);
        r.ownerPID = static_cast<double>(ownPid);
        r.layer = 0.0;
        r.alpha = 1.0;
        r.name = std::string();
        r.bounds = RawBounds{p.frame.width, p.frame.height};
        out.push_back(std::move(r));
      }
      continue;
    }
    if (it->minimised) continue;
    RawWindowRecord r;
    r.number = static_cast<double>(it->id);
    r.ownerPID = static_cast<double>(it->pid);
    r.layer = 0.0;
    r.alpha = 1.0;
    r.name = it->title;
    r.bounds = RawBounds{it->frame.width, it->frame.height};
    // Without a monitor there is no reference frame, so only the size is set.
    if (!snapshot.monitors.empty()) {
      const Rect placed = toScreenSpace(snapshot, it->frame);
      r.bounds->x = placed.x;
      r.bounds->y = placed.y;
    }
    out.push_back(std::move(r));
  }
  return out;
}

WindowList GnomeWindowServer::onScreenWindows() {
  return windowRecords(*cache_.get(), panels_.shownPanels(), static_cast<ProcessID>(::getpid()));
}

// Screens keep the snapshot's monitor order, so the primary comes first.
std::vector<Screen> screensOf(const ShellSnapshot& snapshot) {
  std::vector<Screen> out;
  for (const auto& m : snapshot.monitors)
    out.push_back(Screen{toScreenSpace(snapshot, m.frame), toScreenSpace(snapshot, m.workArea)});
  return out;
}

}  // namespace nimbra::gnome
