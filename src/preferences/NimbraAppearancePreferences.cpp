#include "preferences/NimbraAppearancePreferences.h"

#include "BuildSettings.h"

namespace nimbra {

NimbraAppearancePreferences::NimbraAppearancePreferences(
    std::shared_ptr<SettingsStore> own, std::shared_ptr<const SettingsStore> sibling,
    Workspace& workspace)
    : own_(std::move(own)), workspace_(workspace) {
  // The own value wins whenever there is one, even "Automatic" or a text that
  // names no mode. Nothing is written here: a value taken from the sibling is
  // copied into our own key only when the user next changes the mode.
  std::optional<std::string> stored;
  if (own_) stored = own_->textValue(kStorageKey);
  if (!stored && sibling) stored = sibling->textValue(kSiblingStorageKey);
  mode_ = parseAppearanceMode(stored.value_or("")).value_or(NimbraAppearanceMode::automatic);
}

std::unique_ptr<NimbraAppearancePreferences> NimbraAppearancePreferences::open(
    SettingsDomains& domains, Workspace& workspace) {
  std::shared_ptr<const SettingsStore> sibling = domains.open(build::siblingDomain);
  return std::make_unique<NimbraAppearancePreferences>(domains.open(build::identifier),
                                                       std::move(sibling), workspace);
}

void NimbraAppearancePreferences::setMode(NimbraAppearanceMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (own_) own_->set(kStorageKey, std::string(appearanceModeIdentifier(mode)));
  appearanceChanged.emit();
}

std::string NimbraAppearancePreferences::effectiveAppearanceName() const {
  return appearanceNameText(workspace_.effectiveAppearance());
}

std::string NimbraAppearancePreferences::interfaceModeRaw() const {
  return std::string(appearanceModeIdentifier(mode_));
}

}  // namespace nimbra
