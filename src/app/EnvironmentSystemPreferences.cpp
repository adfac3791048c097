/*
 * Reads the languages and the appearance through the given reader on every call, caching nothing.
 */
#include "app/EnvironmentSystemPreferences.h"

#include <algorithm>
#include <cctype>

#include "preferences/PreferredLanguages.h"

namespace nimbra::app {

std::vector<std::string> EnvironmentSystemPreferences::preferredLanguages() {
  return preferredLanguagesFromEnvironment(environment_);
}

AppearanceName EnvironmentSystemPreferences::effectiveAppearance() {
  std::string theme = environment_("GTK_THEME").value_or("");
  // The theme is lower-cased first, so "Adwaita:Dark" and "Adwaita-DARK" also count as dark. An
  // unset GTK_THEME becomes an empty string and gives aqua.
  std::transform(theme.begin(), theme.end(), theme.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool dark = theme.ends_with(":dark") || theme.ends_with("-dark");
  return dark ? AppearanceName::darkAqua : AppearanceName::aqua;
}

}  // namespace nimbra::app
