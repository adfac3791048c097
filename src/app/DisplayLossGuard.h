#pragma once

// Qt's xcb platform ends the process with exit(1) from inside the event loop
// when its own X connection breaks, which may happen before the program's
// connection reports the loss. exit() would then run the static destructors
// while the work-queue threads still run, and skip the final save. While a
// guard is armed, an exit() of the process saves the settings, says so on
// standard error and ends the process at once with exit code 1.

#include <functional>

namespace nimbra::app {

class DisplayLossGuard {
 public:
  // `save` runs on the thread that calls exit(), the main thread for Qt.
  explicit DisplayLossGuard(std::function<void()> save);
  // Disarms the guard: a normal return from main exits normally.
  ~DisplayLossGuard();
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
};

}  // namespace nimbra::app
