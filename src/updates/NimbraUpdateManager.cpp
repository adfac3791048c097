#include "updates/NimbraUpdateManager.h"

namespace nimbra {

NimbraUpdateManager::NimbraUpdateManager(Updater& updater, MainLoop& loop, const BuildInfo& info,
                                         const UpdateExpectations& expected)
    : updater_(updater),
      loop_(loop),
      result_(checkUpdateConfiguration(info, expected)),
      updateChannel_(info.updateChannel.value_or("")) {}

void NimbraUpdateManager::startIfConfigured() {
  if (!configurationIsValid() || startAttempted_) return;
  startAttempted_ = true;
  if (!updater_.start()) return;
  started_ = true;
  updater_.clearStoredFeedAddress();

  // Runs on whatever thread the updater reports from: only post from here.
  std::weak_ptr<int> alive = alive_;
  MainLoop* loop = &loop_;
  checkObservation_ = updater_.observeCanCheck([this, alive, loop](bool) {
    loop->post([this, alive] {
      if (alive.lock()) refreshCanCheck();
    });
  });
}

void NimbraUpdateManager::refreshCanCheck() {
  // Read the value now rather than trust the report: reports can arrive out
  // of order when they come from several threads.
  const bool canCheck = updater_.canCheckForUpdates();
  if (canCheck == canCheck_) return;
  canCheck_ = canCheck;
  changed.emit();
}

void NimbraUpdateManager::checkForUpdates() {
  if (!started_ || !updater_.canCheckForUpdates()) return;
  updater_.checkForUpdates();
}

}  // namespace nimbra
