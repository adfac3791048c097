#pragma once

// The shell's windows and monitors as last reported, shared with readers on
// other threads (the core reads window geometry off the main thread). The
// main thread replaces the snapshot; readers get the one current then.

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "backends/gnome/GnomeShellClient.h"
#include "platform/Identifiers.h"

namespace nimbra::gnome {

struct ShellSnapshot {
  ShellWindows windows;
  std::vector<ShellMonitor> monitors;  // the primary first
};

class GnomeWindowCache {
 public:
  void set(ShellSnapshot snapshot) {
    auto next = std::make_shared<const ShellSnapshot>(std::move(snapshot));
    std::lock_guard lock(mutex_);
    current_ = std::move(next);
  }
  std::shared_ptr<const ShellSnapshot> get() const {
    std::lock_guard lock(mutex_);
    return current_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const ShellSnapshot> current_ = std::make_shared<const ShellSnapshot>();
};

// The window with this id; null when the shell has none.
const ShellWindow* findWindow(const ShellSnapshot& snapshot, std::uint64_t id);
// The top-most window of `pid` that is not minimised; null when none.
const ShellWindow* frontWindowOf(const ShellSnapshot& snapshot, ProcessID pid);
// Stage coordinates (top left of the shell's layout, y down) relative to the
// primary monitor, and the core's screen space (origin at the bottom left of
// the primary monitor, y up).
Rect relativeToPrimary(const ShellSnapshot& snapshot, const Rect& stage);
Rect toScreenSpace(const ShellSnapshot& snapshot, const Rect& stage);
Rect fromScreenSpace(const ShellSnapshot& snapshot, const Rect& screen);

}  // namespace nimbra::gnome
