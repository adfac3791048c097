#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nimbra::linux_update {

// What the user is offered. Title and notes are the feed's text: shown as
// plain text, never rendered as markup; the link is an https address that
// is shown as a link and opened only by the user's click.
struct UpdateOffer {
  std::string version;         // digits and dots only (checked)
  std::string runningVersion;  // the version running now
  std::string title;
  std::string notes;
  std::optional<std::string> notesLink;
  std::uint64_t size = 0;  // bytes
};

enum class OfferChoice { install, skip, later };

// The updater's dialogs, kept out of the updater so that it runs and is
// tested without a toolkit. Every call comes on the main thread; each answer
// may be given later, on the main thread, at most once (a dialog closed
// without an answer gives the cautious one: later, no, cancel). Messages are
// fixed English texts, which are also the keys of their translations.
class UpdatePresenter {
 public:
  virtual ~UpdatePresenter() = default;

  // Whether the program may check for updates by itself once a day.
  virtual void askAutomaticChecks(std::function<void(bool allow)> answer) = 0;
  virtual void showUpToDate(const std::string& runningVersion) = 0;
  virtual void showUpdateAvailable(const UpdateOffer& offer,
                                   std::function<void(OfferChoice)> choose) = 0;

  // A download runs: progress, with a way to stop it, until downloadEnded().
  virtual void showDownloadStarted(const UpdateOffer& offer, std::function<void()> cancel) = 0;
  virtual void showDownloadProgress(std::uint64_t received, std::uint64_t total) = 0;
  virtual void downloadEnded() = 0;

  // The package arrived and its signature checked out.
  virtual void showReadyToInstall(const UpdateOffer& offer,
                                  std::function<void(bool install)> answer) = 0;
  // The installer finished (or, handedOver, the desktop's installer has the
  // package now); restartNow starts the new version.
  virtual void showInstalled(bool handedOver, std::function<void(bool restartNow)> answer) = 0;

  virtual void showError(const std::string& message) = 0;
};

}  // namespace nimbra::linux_update
