#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preferences/Environment.h"

namespace nimbra {

// The user's preferred languages as a Linux desktop states them, most
// preferred first: the colon-separated LANGUAGE list, then the locale in force
// for messages (the first of LC_ALL, LC_MESSAGES, LANG that is set and not
// empty). Encodings and modifiers are dropped ("de_DE.UTF-8@euro" -> "de_DE");
// "C" and "POSIX" state no preference; duplicates keep their first place.
std::vector<std::string> preferredLanguagesFromEnvironment(const EnvironmentReader& environment);

// One locale name without its ".encoding" and "@modifier" parts; empty for
// "C", "POSIX" and names that hold nothing else.
std::string languageFromLocaleName(std::string_view localeName);

}  // namespace nimbra
