/*
 * Builds the preferred-language list from locale environment variables, passing each name through
 * languageFromLocaleName and dropping empty results and repeats.
 */
#include "preferences/PreferredLanguages.h"

#include <algorithm>

namespace nimbra {

std::string languageFromLocaleName(std::string_view localeName) {
  // Cuts at the first '.' or '@', so "de_DE.UTF-8@euro" and "de_DE@euro" both give "de_DE"; with
  // neither character, npos keeps the whole name.
  const auto cut = localeName.find_first_of(".@");
  std::string_view name = localeName.substr(0, cut);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (name == "C" || name == "POSIX") return {};
  return std::string(name);
}

std::vector<std::string> preferredLanguagesFromEnvironment(const EnvironmentReader& environment) {
  std::vector<std::string> languages;
  auto add = [&](std::string_view localeName) {
    std::string language = languageFromLocaleName(localeName);
    if (language.empty()) return;
    if (std::find(languages.begin(), languages.end(), language) != languages.end()) return;
    languages.push_back(std::move(language));
  };

  // An unset LANGUAGE adds nothing. Empty segments, as in "fr::de:", trim to nothing and are
  // skipped.
  if (auto list = environment("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      add(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }

  // LC_ALL overrides LC_MESSAGES, which overrides LANG: only the one in force
  // says anything about the user's wishes.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = environment(name);
    // A variable that is set but empty is passed over, so LANG still counts when LC_ALL is empty.
    if (value && !value->empty()) {
      add(*value);
      break;
    }
  }
  return languages;
}

}  // namespace nimbra
