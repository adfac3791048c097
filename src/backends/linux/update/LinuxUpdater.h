#pragma once

// The software updater on Linux: a signed feed over https, a signed Debian
// package, the system's installer.
//
// Implements: user-initiated checks (up to date / update available with
// install, skip this version, remind me later), automatic checks at most
// once a day when the user allowed them (asked once, on the second launch),
// the download into a private folder with progress and cancel, the Ed25519
// signature check of the whole package against the build's key before
// anything is installed, the hand-off to the installer, the offer to restart.
// Does not: install unsigned or mis-signed packages, follow http, store a
// feed address, password or token, or put feed text on a command line.
//
// Threads: every public method on the main thread. Network, file and
// installer work runs on the updater's own worker thread; results come back
// through MainLoop::post. Observers hear canCheckForUpdates on the main thread.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "model/Liveness.h"
#include "platform/MainLoop.h"
#include "platform/SettingsStore.h"
#include "platform/Updater.h"
#include "backends/linux/update/Appcast.h"
#include "backends/linux/update/Downloader.h"
#include "backends/linux/update/UpdatePresenter.h"
#include "backends/linux/update/UpdateSchedule.h"

namespace nimbra::linux_update {

struct LinuxUpdaterOptions {
  std::string feedAddress;     // https
  std::string publicKey;       // Base64 of the 32-byte Ed25519 key
  std::string runningVersion;  // this build's version
  DownloadOptions download;
  std::string searchPath;                 // PATH's form, where installers are looked for
  std::filesystem::path downloadsParent;  // the private download folder goes here
  std::function<UpdateSchedule::Clock::time_point()> clock = UpdateSchedule::Clock::now;
  std::function<void()> restart;  // starts the new version; none: restart is left to the user
};

class LinuxUpdater final : public Updater {
 public:
  LinuxUpdater(MainLoop& loop, std::shared_ptr<SettingsStore> settings,
               LinuxUpdaterOptions options);
  ~LinuxUpdater() override;
  LinuxUpdater(const LinuxUpdater&) = delete;
  LinuxUpdater& operator=(const LinuxUpdater&) = delete;

  // The dialogs; without one, checks still run and report on standard error.
  void setPresenter(UpdatePresenter* presenter) { presenter_ = presenter; }

  // False when the feed address is not https, the key is not a key, or the
  // running version is not a version.
  bool start() override;
  // The feed comes only from the build; no run ever stores one, so there is
  // nothing to forget.
  void clearStoredFeedAddress() override {}
  [[nodiscard]] Connection observeCanCheck(std::function<void(bool)> onChange) override;
  bool canCheckForUpdates() override;
  void checkForUpdates() override;

  // An automatic check when one is due (start() and an hourly timer call it).
  void checkIfDue();

 private:
  enum class Phase { idle, checking, downloading, installing };
  struct CheckResult;
  struct DownloadResult;

  void setPhase(Phase phase);
  void runCheck(bool userInitiated);
  void onChecked(bool userInitiated, CheckResult result);
  void onChoice(const UpdateOffer& offer, const AppcastItem& item, OfferChoice choice);
  void download(UpdateOffer offer, AppcastItem item);
  void onDownloaded(const UpdateOffer& offer, DownloadResult result);
  void install(std::shared_ptr<PrivateFolder> folder, std::filesystem::path package);
  void report(const std::string& message);
  // Runs `work` on the worker thread and `done` with its result on the main
  // thread, while the updater lives.
  template <typename Work, typename Done>
  void offload(Work work, Done done);

  MainLoop& loop_;
  std::shared_ptr<SettingsStore> settings_;
  LinuxUpdaterOptions options_;
  UpdateSchedule schedule_;
  std::optional<Version> running_;
  UpdatePresenter* presenter_ = nullptr;
  Phase phase_ = Phase::idle;
  bool started_ = false;
  std::map<unsigned, std::function<void(bool)>> observers_;
  unsigned nextObserver_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  TaskHandle dailyTimer_;
  // A package handed to the desktop's installer stays until the program ends.
  std::shared_ptr<PrivateFolder> handedOver_;
  // Declared after everything its tasks read, so it stops (finishing the
  // task that runs) before they go.
  std::unique_ptr<WorkQueue> worker_;
  Liveness life_;
};

}  // namespace nimbra::linux_update
