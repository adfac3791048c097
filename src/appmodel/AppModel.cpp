#include "appmodel/AppModel.h"

#include "BuildSettings.h"
#include "model/TextKey.h"

namespace nimbra {

BuildInfo ownBuildInfo() {
  BuildInfo info;
  info.bundleIdentifier = build::identifier;
  info.shortVersion = build::version;
  info.updateChannel = build::updateChannel;
  info.feedAddress = defaultFeedAddress(build::updateHost);
  info.feedPublicKey = build::updatePublicKey;
  return info;
}

AppModel::AppModel(const Platform& platform, AppModelOptions options)
    : platform_(platform), buildInfo_(std::move(options.buildInfo)), resources_(options.resourcesDirectory) {
  const std::string& identifier = options.controller.identifier;
  language_ = std::make_unique<NimbraLanguagePreferences>(platform.settings.open(identifier), platform.system,
                                                          platform.loop,
                                                          StringsCatalog(options.resourcesDirectory));
  appearance_ = NimbraAppearancePreferences::open(platform.settings, platform.system);
  // The backdrop takes the interface's look from the appearance preferences.
  // The controller may be held past the model (it is shared); it then gets
  // the plain look rather than a call into a model that is gone.
  options.controller.style = [this, alive = life_.watch()] {
    return alive.expired() ? StyleContext{} : styleContext();
  };
  controller_ = NimbraController::create(platform, std::move(options.controller));
  updates_ = std::make_unique<NimbraUpdateManager>(platform.updater, platform.loop, buildInfo_);

  // A new look of the desktop or a new mode restyles the backdrop on the
  // next turn (the controller compares style signatures, so a look that did
  // not change costs nothing).
  auto restyle = [&loop = platform_.loop, task = life_.guard([this] {
                    if (controller_->hasStarted()) controller_->refresh();
                  })] { loop.post(task); };
  appearanceObserver_ = platform.system.subscribe(SystemPreferencesEvent::appearanceChanged, restyle);
  modeObserver_ = appearance_->appearanceChanged.connect(restyle);
}

AppModel::~AppModel() { life_.end(); }

void AppModel::start() {
  controller_->start();
  updates_->startIfConfigured();
}

StyleContext AppModel::styleContext() const {
  return StyleContext{appearance_->desktopAppearance(), appearance_->mode()};
}

std::string AppModel::statusLine() const {
  std::string line = language_->localized(std::string(message(controller_->backdropStatus())));
  if (!controller_->isEnabled()) return line;
  // The user chose stationary mode, which this desktop cannot keep.
  if (!controller_->compatibilityMode() && !controller_->stationaryAvailable()) {
    line += " \u00b7 ";
    line += language_->localized(textKey("Stationary mode is not available on this desktop"));
  }
  if (const auto& notice = controller_->glassNotice()) {
    line += " \u00b7 ";
    line += language_->localized(*notice);
  }
  return line;
}

std::string AppModel::feedbackText() const { return text(controller_->applyFeedback()); }

std::string AppModel::text(const LocalizedText& localized) const {
  if (localized.argument) return language_->formatted(localized.key, *localized.argument);
  return language_->localized(localized.key);
}

}  // namespace nimbra
