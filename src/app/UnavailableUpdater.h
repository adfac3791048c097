#pragma once

#include "platform/Updater.h"

namespace nimbra::app {

// The updater of a build that has none yet: it never starts, so the update
// manager reports the feed as not configured and offers no check.
class UnavailableUpdater final : public Updater {
 public:
  bool start() override { return false; }
  void clearStoredFeedAddress() override {}
  Connection observeCanCheck(std::function<void(bool)> onChange) override {
    onChange(false);
    return Connection();
  }
  bool canCheckForUpdates() override { return false; }
  void checkForUpdates() override {}
};

}  // namespace nimbra::app
