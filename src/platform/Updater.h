#pragma once

#include <functional>

#include "model/Signal.h"

namespace nimbra {

// The feed-based software updater. The core only starts it, watches whether
// a user-initiated check can start, and asks for one.
class Updater {
 public:
  virtual ~Updater() = default;
  // Starts the updater. False when it cannot run here.
  virtual bool start() = 0;
  // Forgets any feed address stored by an earlier run.
  virtual void clearStoredFeedAddress() = 0;
  // Reports the current value at once, then every change; possibly off the
  // main thread.
  [[nodiscard]] virtual Connection observeCanCheck(std::function<void(bool)> onChange) = 0;
  virtual bool canCheckForUpdates() = 0;
  // Starts a user-initiated check; the updater shows its own dialogs.
  virtual void checkForUpdates() = 0;
};

}  // namespace nimbra
