/*
 * Runs the update cycle on the main thread: check, offer, download with verification, install.
 * Each stage sets phase_ and hands its blocking work to offload. The work runs on worker_ and
 * captures only copies, plus the shared cancel_ flag. Its result returns through loop_.post to an
 * on* handler guarded by life_, which sets the phase back to idle. canCheckForUpdates, which is
 * true only when idle, gates every new stage, so at most one stage runs at a time.
 */
#include "backends/linux/update/LinuxUpdater.h"

#include <iostream>

#include "model/TextKey.h"
#include "backends/linux/FileSystem.h"
#include "backends/linux/update/Installer.h"
#include "backends/linux/update/Signature.h"
#include "backends/thread/ThreadWorkQueue.h"
#include "updates/Base64.h"

namespace nimbra::linux_update {

namespace {

constexpr std::size_t kPublicKeyBytes = 32;
constexpr auto kDueCheckInterval = std::chrono::hours(1);
constexpr int kProgressSteps = 200;

// `package` separates an oversized package from an oversized feed. cancelled and failed fall
// through to the generic message.
const char* messageFor(DownloadError::Kind kind, bool package) {
  using K = DownloadError::Kind;
  switch (kind) {
    case K::unreachable:
      return textKey(
          "The update server could not be reached. Check your internet connection and try again "
          "later.");
    case K::insecure:
      return textKey(
          "The update server asked for a connection that is not secure, so the update was "
          "refused.");
    case K::untrusted:
      return textKey("The identity of the update server could not be verified.");
    case K::refused:
      return textKey("The update server did not provide the update.");
    case K::tooLarge:
      return package ? textKey("The download was larger than announced, so it was refused.")
                     : textKey("The update feed is too large.");
    case K::incomplete:
      return textKey("The download ended before it was complete.");
    case K::cancelled:
    case K::failed:
      break;
  }
  return textKey("The update could not be downloaded.");
}

constexpr const char* kBadSignature =
    textKey("The downloaded update does not carry a valid signature, so it was not installed.");

}  // namespace

struct LinuxUpdater::CheckResult {
  std::optional<AppcastItem> update;
  std::string error;  // empty: the feed was read
};

struct LinuxUpdater::DownloadResult {
  // Shared so that the folder, and the package in it, outlives this result while the later install
  // callbacks still hold it.
  std::shared_ptr<PrivateFolder> folder;
  std::filesystem::path package;
  std::string error;  // empty with a package: verified
  bool cancelled = false;
};

LinuxUpdater::LinuxUpdater(MainLoop& loop, std::shared_ptr<SettingsStore> settings,
                           LinuxUpdaterOptions options)
    : loop_(loop),
      settings_(std::move(settings)),
      options_(std::move(options)),
      schedule_(*settings_),
      running_(Version::parse(options_.runningVersion)),
      worker_(std::make_unique<ThreadWorkQueue>("com.brisval.nimbra.updater")) {}

// cancel_ is a shared flag, so tasks still holding it can read it after the updater is gone.
LinuxUpdater::~LinuxUpdater() {
  // A download in flight stops at its next chunk; the worker then joins.
  cancel_->store(true);
  life_.end();
}

// A second call returns true without starting again. A bad address, a key that is not Base64 of
// exactly 32 bytes, or an unparsable version returns false and leaves the updater unstarted.
bool LinuxUpdater::start() {
  const auto key = decodeBase64Strict(options_.publicKey);
  if (started_ || !isHttpsAddress(options_.feedAddress) || !key || key->size() != kPublicKeyBytes ||
      !running_) {
    return started_;
  }
  started_ = true;
  setPhase(Phase::idle);
  const bool ask = schedule_.noteLaunch();
  // When noteLaunch says to ask, the answer is stored before any automatic check runs, and
  // checkIfDue then decides with that answer.
  loop_.post(life_.guard([this, ask] {
    if (ask && presenter_) {
      presenter_->askAutomaticChecks(life_.guard([this](bool allow) {
        schedule_.answerPermission(allow);
        checkIfDue();
      }));
      return;
    }
    checkIfDue();
  }));
  dailyTimer_ = loop_.repeat(kDueCheckInterval, std::chrono::minutes(5),
                             life_.guard([this] { checkIfDue(); }));
  return true;
}

Connection LinuxUpdater::observeCanCheck(std::function<void(bool)> onChange) {
  // Ids come from a counter, so a removed observer's id is never reused while the counter lasts.
  // The new observer hears the current state at once.
  const unsigned id = nextObserver_++;
  observers_.emplace(id, onChange);
  onChange(canCheckForUpdates());
  return Connection(life_.guard([this, id] { observers_.erase(id); }));
}

bool LinuxUpdater::canCheckForUpdates() { return started_ && phase_ == Phase::idle; }

void LinuxUpdater::setPhase(Phase phase) {
  phase_ = phase;
  const bool can = canCheckForUpdates();
  // Copied: an observer may disconnect itself or another.
  const auto observers = observers_;
  for (const auto& [id, observer] : observers) observer(can);
}

void LinuxUpdater::checkForUpdates() {
  if (canCheckForUpdates()) runCheck(true);
}

void LinuxUpdater::checkIfDue() {
  // Skipped while a stage is running; the hourly timer tries again later.
  if (!canCheckForUpdates() || !schedule_.automaticCheckDue(options_.clock())) return;
  runCheck(false);
}

template <typename Work, typename Done>
void LinuxUpdater::offload(Work work, Done done) {
  // Guarded here, on the main thread, and only copied on the worker.
  auto deliver = life_.guard(std::move(done));
  worker_->async([loop = &loop_, work = std::move(work), deliver]() mutable {
    auto result = work();
    // The result is moved into the posted task, and `deliver` drops it if the updater has ended by
    // then.
    loop->post([deliver, result = std::move(result)]() mutable { deliver(std::move(result)); });
  });
}

void LinuxUpdater::runCheck(bool userInitiated) {
  // The check time is recorded before the check runs, so a failed automatic check still counts as
  // done.
  schedule_.noteChecked(options_.clock());
  setPhase(Phase::checking);
  cancel_->store(false);
  // The work copies the address, options and running version, so the worker never reads the
  // updater itself.
  offload(
      [address = options_.feedAddress, download = options_.download, running = *running_,
       cancel = cancel_]() -> CheckResult {
        auto body = Downloader(download).fetch(address, kMaxFeedBytes, *cancel);
        if (!body) return {std::nullopt, messageFor(body.error().kind, false)};
        auto feed = parseAppcast(*body);
        if (!feed) return {std::nullopt, feed.error().message};
        return {newestUpdate(*feed, running), {}};
      },
      [this, userInitiated](CheckResult result) { onChecked(userInitiated, std::move(result)); });
}

void LinuxUpdater::onChecked(bool userInitiated, CheckResult result) {
  // Back to idle first, so observers re-enable checks and the choice callbacks below find
  // canCheckForUpdates true.
  setPhase(Phase::idle);
  if (!result.error.empty()) {
    if (userInitiated) return report(result.error);
    // Automatic checks show no dialog for errors, only a line on standard error.
    std::cerr << "brisval-nimbra: automatic update check: " << result.error << std::endl;
    return;
  }
  if (!result.update) {
    if (userInitiated && presenter_) presenter_->showUpToDate(running_->text());
    return;
  }
  const AppcastItem& item = *result.update;
  // A skipped version silences only automatic checks; a user's check still offers it.
  if (!userInitiated && schedule_.isSkipped(item.version)) return;
  if (!presenter_) return;
  UpdateOffer offer{item.version.text(), running_->text(), item.title,
                    item.notes,          item.notesLink,   item.packageLength};
  presenter_->showUpdateAvailable(offer, life_.guard([this, offer, item](OfferChoice choice) {
    onChoice(offer, item, choice);
  }));
}

void LinuxUpdater::onChoice(const UpdateOffer& offer, const AppcastItem& item, OfferChoice choice) {
  if (choice == OfferChoice::skip) schedule_.skip(item.version);
  // The idle test refuses an install choice that arrives while another stage has started.
  if (choice == OfferChoice::install && canCheckForUpdates()) download(offer, item);
}

void LinuxUpdater::download(UpdateOffer offer, AppcastItem item) {
  setPhase(Phase::downloading);
  cancel_->store(false);
  if (presenter_) {
    presenter_->showDownloadStarted(offer,
                                    life_.guard([cancel = cancel_] { cancel->store(true); }));
  }
  // Runs on the main thread and ignores updates once the download phase has ended.
  auto progress = life_.guard([this](std::uint64_t received, std::uint64_t total) {
    if (presenter_ && phase_ == Phase::downloading)
      presenter_->showDownloadProgress(received, total);
  });
  offload(
      [item, parent = options_.downloadsParent, download = options_.download,
       key = options_.publicKey, cancel = cancel_, loop = &loop_,
       progress]() mutable -> DownloadResult {
        auto folder = PrivateFolder::create(parent);
        if (!folder)
          return {nullptr, {}, textKey("The update could not be saved on this computer."), false};
        auto shared = std::make_shared<PrivateFolder>(std::move(*folder));
        const auto package = shared->path() / ("brisval-nimbra_" + item.version.text() + ".deb");
        // Throttles progress to about 200 posts; e.g. a 1,000,000-byte package has a step of 5000.
        // The final byte count is always posted. A package under 200 bytes gets a step of 1, so
        // every chunk is posted.
        const std::uint64_t step = std::max<std::uint64_t>(1, item.packageLength / kProgressSteps);
        std::uint64_t shown = 0;
        auto done = Downloader(download).fetchToFile(
            item.packageAddress, item.packageLength, package, *cancel, [&](std::uint64_t received) {
              if (received - shown < step && received != item.packageLength) return;
              shown = received;
              loop->post([progress, received, total = item.packageLength]() mutable {
                progress(received, total);
              });
            });
        // On failure the folder is released as the work returns, which removes it with any partial
        // package.
        if (!done) {
          const bool cancelled = done.error().kind == DownloadError::Kind::cancelled;
          return {nullptr, {}, messageFor(done.error().kind, true), cancelled};
        }
        // The whole file, as it lies on the disk, is what the key must vouch for.
        const auto read = linux_backend::readRegularFile(package, item.packageLength);
        // verifyDetached receives the raw bytes of the file as read back, not the bytes held
        // during the download.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.contents.data());
        if (read.outcome != linux_backend::FileRead::Outcome::read ||
            !verifyDetached({bytes, read.contents.size()}, item.signature, key)) {
          return {nullptr, {}, kBadSignature, false};
        }
        return {shared, package, {}, false};
      },
      [this, offer](DownloadResult result) { onDownloaded(offer, std::move(result)); });
}

void LinuxUpdater::onDownloaded(const UpdateOffer& offer, DownloadResult result) {
  setPhase(Phase::idle);
  // The download dialog closes in every case, including cancel, which otherwise stays silent.
  if (presenter_) presenter_->downloadEnded();
  if (result.cancelled) return;
  if (!result.error.empty()) return report(result.error);
  if (!presenter_) return;
  presenter_->showReadyToInstall(
      offer, life_.guard([this, folder = result.folder, package = result.package](bool yes) {
        // The captured folder keeps the verified package on disk until the user answers.
        if (yes && canCheckForUpdates()) install(folder, package);
      }));
}

void LinuxUpdater::install(std::shared_ptr<PrivateFolder> folder, std::filesystem::path package) {
  setPhase(Phase::installing);
  offload(
      [package, path = options_.searchPath]() -> std::optional<InstallResult> {
        const auto command = installCommandFor(package, path);
        if (!command) return std::nullopt;
        return runInstaller(*command);
      },
      [this, folder](std::optional<InstallResult> result) {
        setPhase(Phase::idle);
        using O = InstallResult::Outcome;
        if (!result) return report(textKey("No software installer was found on this computer."));
        if (result->outcome == O::declined) {
          return report(textKey(
              "The update was not installed because administrator permission was not given."));
        }
        if (result->outcome == O::failed)
          return report(textKey("The installer reported an error. The update was not installed."));
        // The desktop's installer reads the package after xdg-open returned.
        if (result->outcome == O::handedOver) handedOver_ = folder;
        if (!presenter_) return;
        // The restart callback does nothing when options_.restart is empty; the user then restarts
        // on their own.
        presenter_->showInstalled(result->outcome == O::handedOver,
                                  life_.guard([this](bool restartNow) {
                                    if (restartNow && options_.restart) options_.restart();
                                  }));
      });
}

// Without a presenter, messages go to standard error, so a headless run still reports them.
void LinuxUpdater::report(const std::string& message) {
  if (presenter_) {
    presenter_->showError(message);
  } else {
    std::cerr << "brisval-nimbra: update: " << message << std::endl;
  }
}

}  // namespace nimbra::linux_update
