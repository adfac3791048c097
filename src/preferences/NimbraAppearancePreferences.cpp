#include "preferences/NimbraAppearancePreferences.h"

#include "BuildSettings.h"

namespace nimbra {

NimbraAppearancePreferences::NimbraAppearancePreferences(
    std::shared_ptr<SettingsStore> own, std::shared_ptr<const SettingsStore> sibling,
    SystemPreferences& system)
    : own_(std::move(own)), system_(system) {
  // The own value wins whenever there is one, even "Automatic" or a text that
  // names no mode. Nothing is written here: a value taken from the sibling is
  // copied into our own key only when the user next changes the mode.
  std::optional<std::string> stored;
  if (own_) stored = own_->textValue(kStorageKey);
  if (!stored && sibling) stored = sibling->textValue(kSiblingStorageKey);
  mode_ = parseAppearanceMode(stored.value_or("")).value_or(NimbraAppearanceMode::automatic);
}

std::unique_ptr<NimbraAppearancePreferences> NimbraAppearancePreferences::open(
    SettingsDomains& domains, SystemPreferences& system) {
  std::shared_ptr<const SettingsStore> sibling = domains.open(build::siblingDomain);
  return std::make_unique<NimbraAppearancePreferences>(domains.open(build::identifier),
                                                       std::move(sibling), system);
}

void NimbraAppearancePreferences::setMode(NimbraAppearanceMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (own_) own_->set(kStorageKey, std::string(appearanceModeIdentifier(mode)));
  appearanceChanged.emit();
}

}  // namespace nimbra
