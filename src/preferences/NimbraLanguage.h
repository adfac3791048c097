#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbra {

// The interface languages, in menu order. The order is also the order in
// which "automatic" matches the system's preferred languages.
enum class NimbraLanguage {
  automatic,
  english,
  chinese,
  hindi,
  spanish,
  arabic,
  french,
  bengali,
  portuguese,
  indonesian,
  urdu,
  danish,
};

inline constexpr std::array<NimbraLanguage, 12> kAllLanguages{
    NimbraLanguage::automatic,  NimbraLanguage::english, NimbraLanguage::chinese,
    NimbraLanguage::hindi,      NimbraLanguage::spanish, NimbraLanguage::arabic,
    NimbraLanguage::french,     NimbraLanguage::bengali, NimbraLanguage::portuguese,
    NimbraLanguage::indonesian, NimbraLanguage::urdu,    NimbraLanguage::danish,
};

enum class TextDirection { leftToRight, rightToLeft };

// The code is the language's identifier, its stored form and the name of its
// resource folder ("<code>.lproj"). "auto" for automatic.
std::string_view languageCode(NimbraLanguage language);

// The language's own name, shown as data and never translated. For automatic
// this is the English key "Automatic (System)", which callers do translate.
std::string_view nativeName(NimbraLanguage language);

// Exact, case-sensitive: "en" is english, "EN" and "en-GB" are nothing.
std::optional<NimbraLanguage> parseLanguageCode(std::string_view code);

// Arabic and Urdu read right to left; every other code left to right.
TextDirection directionForCode(std::string_view code);

// The code in force: the selection's own code, or for automatic the first
// entry of `preferredLanguages` that names a supported language (any Chinese
// variant counts as simplified Chinese), else "en". Never "auto".
std::string effectiveLanguageCode(NimbraLanguage selection,
                                  const std::vector<std::string>& preferredLanguages);

// The native name of the language whose code is `code`; "English" when none.
std::string_view nativeNameForCode(std::string_view code);

}  // namespace nimbra
