#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "controller/NimbraController.h"
#include "platform/Platform.h"
#include "preferences/NimbraAppearancePreferences.h"
#include "preferences/NimbraLanguagePreferences.h"
#include "updates/BuildInfo.h"
#include "updates/NimbraUpdateManager.h"

namespace nimbra {

// What this build says about itself: its identifier, version, release
// channel, update feed (the default one on the build's update host) and the
// key that signs its packages.
BuildInfo ownBuildInfo();

struct AppModelOptions {
  ControllerOptions controller = ControllerOptions::defaults();
  // Where the strings tables are; none: every text shows in English.
  std::optional<std::filesystem::path> resourcesDirectory;
  // What the running build says about itself (version, update feed).
  BuildInfo buildInfo = ownBuildInfo();
};

// The program's composition root, free of any toolkit or desktop: it owns
// the controller, the language and appearance preferences (the appearance
// feeds the backdrop's style), the update manager and the build's own facts,
// over one platform bundle. The headless demonstration, the tray program and
// the tests all build the program through it. Main thread only.
class AppModel {
 public:
  AppModel(const Platform& platform, AppModelOptions options);
  ~AppModel();
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // Start-up in the program's order: the controller starts (start-up lines,
  // observers, the monitor timer), then the updater when configured.
  void start();

  NimbraController& controller() { return *controller_; }
  const std::shared_ptr<NimbraController>& sharedController() { return controller_; }
  NimbraLanguagePreferences& language() { return *language_; }
  NimbraAppearancePreferences& appearance() { return *appearance_; }
  NimbraUpdateManager& updates() { return *updates_; }
  const BuildInfo& buildInfo() const { return buildInfo_; }
  SystemPreferences& system() { return platform_.system; }
  // Where the strings tables and the artwork are; none when not found.
  const std::optional<std::filesystem::path>& resourcesDirectory() const { return resources_; }

  // The status line in the user's language: the backdrop's status, that
  // stationary mode is unavailable on this desktop when the user chose it,
  // and what the desktop cannot draw of the glass when that is reduced.
  std::string statusLine() const;
  // The feedback of "Apply Settings" in the user's language.
  std::string feedbackText() const;
  // Any text the program keeps as a key (and value) in the user's language.
  std::string text(const LocalizedText& localized) const;

 private:
  StyleContext styleContext() const;

  Platform platform_;
  BuildInfo buildInfo_;
  std::optional<std::filesystem::path> resources_;
  std::unique_ptr<NimbraLanguagePreferences> language_;
  std::unique_ptr<NimbraAppearancePreferences> appearance_;
  std::shared_ptr<NimbraController> controller_;
  std::unique_ptr<NimbraUpdateManager> updates_;
  Connection appearanceObserver_;
  Connection modeObserver_;
  Liveness life_;
};

}  // namespace nimbra
