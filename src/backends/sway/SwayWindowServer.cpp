/*
 * Adapts the sway tree to the WindowServer interface: readTree fetches and parses GET_TREE and
 * caches the result, onScreenWindows turns the visible windows of a fresh read into records, and
 * screens and toScreen reuse the cached tree's outputs.
 */
#include "backends/sway/SwayWindowServer.h"

namespace nimbra::sway {

std::vector<RawWindowRecord> windowRecords(const SwayTree& tree) {
  std::vector<RawWindowRecord> records;
  for (const auto& w : tree.windows) {
    if (!w.visible) continue;
    RawWindowRecord r;
    r.number = static_cast<double>(w.id);
    if (w.pid) r.ownerPID = static_cast<double>(*w.pid);
    r.layer = 0.0;
    if (w.title) r.name = *w.title;
    // Only the frame's size is kept; its position is dropped.
    r.bounds = RawBounds{w.frame.width, w.frame.height};
    records.push_back(std::move(r));
  }
  return records;
}

std::optional<SwayTree> SwayWindowServer::readTree() {
  auto reply = ipc_.request(message::getTree);
  if (!reply) return std::nullopt;
  auto tree = parseTree(*reply);
  // A failed read or parse leaves last_ as it was, so screens() and toScreen() keep using the
  // previous tree.
  if (!tree) return std::nullopt;
  last_ = std::move(*tree);
  return last_;
}

std::vector<RawWindowRecord> SwayWindowServer::onScreenWindows() {
  const auto tree = readTree();
  return tree ? windowRecords(*tree) : std::vector<RawWindowRecord>{};
}

std::vector<Screen> SwayWindowServer::screens() {
  if (!last_) readTree();
  return last_ ? wayland::screensFor(last_->outputs) : std::vector<Screen>{};
}

Rect SwayWindowServer::toScreen(const Rect& layout) const {
  if (!last_) return layout;
  const auto primary = wayland::primaryOutput(last_->outputs);
  if (!primary) return layout;
  return wayland::toScreenSpace(layout, last_->outputs[*primary].logical);
}

}  // namespace nimbra::sway
