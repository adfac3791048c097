/*
 * Caches window reads for a time span and parses by answer text, each class behind its own mutex.
 */
#include "backends/wayland/SnapshotCache.h"

namespace nimbra::wayland {

std::optional<CompositorSnapshot> SnapshotCache::readWindows() {
  std::lock_guard lock(mutex_);
  const TimePoint now = now_();
  // With 8 ms, a read at t = 0 still serves at 7 ms but not at 8.
  if (last_ && now - readAt_ < freshFor_) return last_;
  // A failed read stores nothing usable, so the next call reads again.
  last_ = inner_.readWindows();
  readAt_ = now;
  return last_;
}

bool SnapshotCache::focusWindow(std::int64_t id) {
  // The snapshot is dropped before focusing, so the next read sees the new focus.
  invalidate();
  return inner_.focusWindow(id);
}

void SnapshotCache::invalidate() {
  std::lock_guard lock(mutex_);
  last_.reset();
}

std::optional<CompositorSnapshot> ParsedAnswer::snapshot(std::string answer, const Parse& parse) {
  std::lock_guard lock(mutex_);
  if (snapshot_ && answer == answer_) return snapshot_;
  snapshot_ = parse(answer);
  // The text is kept only after a successful parse, so a failed answer is parsed again next time.
  answer_ = snapshot_ ? std::move(answer) : std::string();
  return snapshot_;
}

}  // namespace nimbra::wayland
