/*
 * Chooses the updater when the program is built. With NIMBRA_HAVE_LINUX_UPDATER, Parts holds a
 * LinuxUpdater configured from the build's own information. Once attached, update dialogs act as
 * that updater's presenter. Otherwise Parts holds an UnavailableUpdater, and the dialog calls do
 * nothing. Parts sits behind a pointer, so the header needs neither updater type.
 */
#include "app/ProgramUpdater.h"

#include <cstdlib>
#include <filesystem>

#include "BuildSettings.h"
#include "appmodel/AppModel.h"

#ifdef NIMBRA_HAVE_LINUX_UPDATER
#include "backends/linux/update/LinuxUpdater.h"
#include "ui/update/UpdateDialogs.h"
#else
#include "app/UnavailableUpdater.h"
#endif

namespace nimbra::app {

#ifdef NIMBRA_HAVE_LINUX_UPDATER

namespace {

// A missing feed address, key or version becomes an empty string; an unset PATH falls back to a
// fixed list of system folders.
linux_update::LinuxUpdaterOptions programOptions(std::function<void()> restart) {
  const BuildInfo info = ownBuildInfo();
  linux_update::LinuxUpdaterOptions o;
  o.feedAddress = info.feedAddress.value_or("");
  o.publicKey = info.feedPublicKey.value_or("");
  o.runningVersion = info.shortVersion.value_or("");
  const char* path = std::getenv("PATH");
  o.searchPath = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::error_code ec;
  // The error_code overload does not throw; when no temporary folder can be found, "/tmp" is used
  // instead.
  o.downloadsParent = std::filesystem::temp_directory_path(ec);
  if (ec) o.downloadsParent = "/tmp";
  o.restart = std::move(restart);
  return o;
}

}  // namespace

struct ProgramUpdater::Parts {
  linux_update::LinuxUpdater updater;
  std::unique_ptr<ui::UpdateDialogs> dialogs;
};

ProgramUpdater::ProgramUpdater(MainLoop& loop, SettingsDomains& settings,
                               std::function<void()> restart)
    : parts_(new Parts{{loop, settings.open(build::identifier), programOptions(std::move(restart))},
                       nullptr}) {}

void ProgramUpdater::attachDialogs(ui::ModelBinding& binding) {
  parts_->dialogs = std::make_unique<ui::UpdateDialogs>(binding);
  // The dialogs exist before they are handed over, and the updater holds only a raw pointer while
  // Parts keeps ownership.
  parts_->updater.setPresenter(parts_->dialogs.get());
}

void ProgramUpdater::detachDialogs() {
  // The presenter is cleared before the dialogs are destroyed, so at no point does the updater
  // point at freed dialogs.
  parts_->updater.setPresenter(nullptr);
  parts_->dialogs.reset();
}

#else

struct ProgramUpdater::Parts {
  UnavailableUpdater updater;
};

ProgramUpdater::ProgramUpdater(MainLoop&, SettingsDomains&, std::function<void()>)
    : parts_(new Parts) {}
void ProgramUpdater::attachDialogs(ui::ModelBinding&) {}
void ProgramUpdater::detachDialogs() {}

#endif

ProgramUpdater::~ProgramUpdater() = default;

Updater& ProgramUpdater::updater() { return parts_->updater; }

}  // namespace nimbra::app
