/*
 * Derives a ViewStyle from the binding's appearance preferences and turns the language
 * preferences' lookups into QStrings.
 */
#include "ui/ViewStyle.h"

#include "model/UnicodeText.h"
#include "ui/ModelBinding.h"

namespace nimbra::ui {

ViewStyle ViewStyle::of(bool light) { return ViewStyle{light, paletteFor(light)}; }

ViewStyle ViewStyle::of(ModelBinding& binding) {
  auto& appearance = binding.appearance();
  // Only darkAqua counts as a dark desktop; any other desktop appearance is treated as light
  // before isLightInterface weighs it against the user's mode.
  const auto scheme = appearance.desktopAppearance() == AppearanceName::darkAqua
                          ? ColorScheme::dark
                          : ColorScheme::light;
  return of(isLightInterface(appearance.mode(), scheme));
}

QString text(ModelBinding& binding, const std::string& key) {
  return QString::fromStdString(binding.language().localized(key));
}

QString formatted(ModelBinding& binding, const std::string& key, std::string_view argument) {
  return QString::fromStdString(binding.language().formatted(key, argument));
}

// Goes through displayableText only, never through the language preferences, so names are shown as
// given.
QString dataText(std::string_view name) {
  return QString::fromStdString(displayableText(name));
}

Qt::LayoutDirection readingDirection(ModelBinding& binding) {
  return binding.language().direction() == TextDirection::rightToLeft ? Qt::RightToLeft
                                                                      : Qt::LeftToRight;
}

}  // namespace nimbra::ui
