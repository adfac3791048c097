#pragma once

#include <memory>
#include <string>

#include "model/Liveness.h"
#include "model/Signal.h"
#include "platform/MainLoop.h"
#include "platform/Updater.h"
#include "updates/BuildInfo.h"
#include "updates/UpdateConfiguration.h"

namespace nimbra {

// The one object that talks to the software updater. It checks the build's
// update configuration once, at construction; starts the updater only when
// that passed; mirrors whether a user-initiated check can start; and starts
// one on request. Main thread only.
class NimbraUpdateManager {
 public:
  NimbraUpdateManager(Updater& updater, MainLoop& loop, const BuildInfo& info,
                      const UpdateExpectations& expected = UpdateExpectations::fromBuildSettings());
  NimbraUpdateManager(const NimbraUpdateManager&) = delete;
  NimbraUpdateManager& operator=(const NimbraUpdateManager&) = delete;

  bool configurationIsValid() const { return result_ == UpdateConfigurationResult::valid; }
  UpdateConfigurationResult configurationResult() const { return result_; }
  // The build's channel as packaged; empty when it says none.
  const std::string& updateChannel() const { return updateChannel_; }

  // Whether a user-initiated check can start, as the updater last reported.
  // False until the updater has been started and has said otherwise.
  bool canCheckForUpdates() const { return canCheck_; }
  // Whether startIfConfigured() has started the updater.
  bool isStarted() const { return started_; }

  // Starts the updater once, and only with a valid configuration: clears any
  // feed address an earlier run stored and begins watching check
  // availability. Later calls do nothing, also after a start that failed.
  void startIfConfigured();

  // Starts a user-initiated check when the updater runs and says one can
  // start now; otherwise does nothing.
  void checkForUpdates();

  // Fires on the main thread after canCheckForUpdates() changed.
  Signal<> changed;

 private:
  void refreshCanCheck();

  Updater& updater_;
  MainLoop& loop_;
  UpdateConfigurationResult result_;
  std::string updateChannel_;
  bool canCheck_ = false;
  bool startAttempted_ = false;
  bool started_ = false;
  Connection checkObservation_;
  // Reports may come from any thread; the main-thread task they post runs
  // only while the manager lives.
  Liveness life_;
};

}  // namespace nimbra
