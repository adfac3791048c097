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
  // The guarded task is made here, on the main thread, and only copied there.
  auto task = life_.guard([this] { refreshCanCheck(); });
  checkObservation_ = updater_.observeCanCheck([loop = &loop_, task](bool) { loop->post(task); });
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
