#pragma once

#include <functional>
#include <memory>

#include "platform/MainLoop.h"
#include "platform/SettingsStore.h"
#include "platform/Updater.h"

namespace nimbra::ui {
class ModelBinding;
}

namespace nimbra::app {

// The updater the program runs with: the Linux updater (signed feed and
// package over https, the build's feed address and key) when it was built,
// otherwise one that never starts, so the interface says the feed is not
// configured. Its dialogs join once the interface exists.
class ProgramUpdater {
 public:
  // `restart` ends the program so that it starts again as the new version.
  ProgramUpdater(MainLoop& loop, SettingsDomains& settings, std::function<void()> restart);
  ~ProgramUpdater();
  ProgramUpdater(const ProgramUpdater&) = delete;
  ProgramUpdater& operator=(const ProgramUpdater&) = delete;

  Updater& updater();
  void attachDialogs(ui::ModelBinding& binding);
  // Before the interface goes.
  void detachDialogs();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace nimbra::app
