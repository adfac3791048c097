/*
 * Looks up windows in a shell snapshot and converts between the shell's stage coordinates and the
 * core's screen space. Every conversion is measured against the snapshot's first monitor; with no
 * monitors that frame is an empty Rect, so positions pass through unshifted.
 */
#include "backends/gnome/GnomeWindowCache.h"

namespace nimbra::gnome {

namespace {

Rect primaryFrame(const ShellSnapshot& snapshot) {
  return snapshot.monitors.empty() ? Rect{} : snapshot.monitors.front().frame;
}

}  // namespace

const ShellWindow* findWindow(const ShellSnapshot& snapshot, std::uint64_t id) {
  // The backdrop entry sits in the list but is never returned as a window.
  if (id == kBackdropEntry) return nullptr;
  for (const auto& w : snapshot.windows.bottomToTop)
    if (w.id == id) return &w;
  return nullptr;
}

const ShellWindow* frontWindowOf(const ShellSnapshot& snapshot, ProcessID pid) {
  const auto& list = snapshot.windows.bottomToTop;
  // Walking from the end gives the top-most match first.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->id != kBackdropEntry && static_cast<ProcessID>(it->pid) == pid && !it->minimised) return &*it;
  return nullptr;
}

Rect relativeToPrimary(const ShellSnapshot& snapshot, const Rect& stage) {
  const Rect p = primaryFrame(snapshot);
  return Rect{stage.x - p.x, stage.y - p.y, stage.width, stage.height};
}

Rect toScreenSpace(const ShellSnapshot& snapshot, const Rect& stage) {
  const Rect p = primaryFrame(snapshot);
  // Flips y about the primary's bottom edge: with a primary at (0,0,1920,1080), a stage rect at
  // y=100 with height 200 becomes y = 1080 - 300 = 780.
  return Rect{stage.x - p.x, (p.y + p.height) - (stage.y + stage.height), stage.width, stage.height};
}

Rect fromScreenSpace(const ShellSnapshot& snapshot, const Rect& screen) {
  const Rect p = primaryFrame(snapshot);
  // The inverse of toScreenSpace: the same flip turns screen y=780, height 200 back into 100.
  return Rect{screen.x + p.x, (p.y + p.height) - (screen.y + screen.height), screen.width, screen.height};
}

}  // namespace nimbra::gnome
