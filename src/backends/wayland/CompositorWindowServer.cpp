/*
 * Turns compositor snapshots into the platform's raw window records and screens. read() fetches a
 * snapshot and keeps it in last_, which screens() and toScreen() reuse so their coordinates follow
 * the latest window list; windowRecords() converts each visible window and shifts its frame into
 * screen space by the primary output.
 */
#include "backends/wayland/CompositorWindowServer.h"

namespace nimbra::wayland {

std::vector<RawWindowRecord> windowRecords(const CompositorSnapshot& snapshot) {
  const auto primary = primaryOutput(snapshot.outputs);
  std::vector<RawWindowRecord> records;
  for (const auto& w : snapshot.windows) {
    // Hidden windows get no record at all.
    if (!w.visible) continue;
    RawWindowRecord r;
    r.number = static_cast<double>(w.id);
    if (w.pid) r.ownerPID = static_cast<double>(*w.pid);
    r.layer = 0.0;
    if (w.title) r.name = *w.title;
    // Size is always set; position only when there is a primary output to place it by.
    r.bounds = RawBounds{w.frame.width, w.frame.height};
    if (primary) {
      const Rect frame = toScreenSpace(w.frame, snapshot.outputs[*primary].logical);
      r.bounds->x = frame.x;
      r.bounds->y = frame.y;
    }
    // A lone tiled window covers its output too: only the compositor's own
    // full-screen state makes a window full-screen here.
    r.fullScreen = w.fullscreen ? 1.0 : 0.0;
    records.push_back(std::move(r));
  }
  return records;
}

std::optional<CompositorSnapshot> CompositorWindowServer::read() {
  auto snapshot = ipc_.readWindows();
  if (!snapshot) return std::nullopt;
  // A failed read leaves last_ as it was.
  last_ = std::move(*snapshot);
  return last_;
}

std::vector<RawWindowRecord> CompositorWindowServer::onScreenWindows() {
  const auto snapshot = read();
  return snapshot ? windowRecords(*snapshot) : std::vector<RawWindowRecord>{};
}

std::vector<Screen> CompositorWindowServer::screens() {
  // Reads once only when nothing was ever read; if that fails too, the list is empty.
  if (!last_) read();
  return last_ ? screensFor(last_->outputs) : std::vector<Screen>{};
}

Rect CompositorWindowServer::toScreen(const Rect& layout) const {
  // Before any read, or without a primary output, the frame is returned as given.
  if (!last_) return layout;
  const auto primary = primaryOutput(last_->outputs);
  if (!primary) return layout;
  return toScreenSpace(layout, last_->outputs[*primary].logical);
}

}  // namespace nimbra::wayland
