/*
 * Maps the interface languages to their codes and native names through one table, kRows, whose
 * rows follow the enum's order. It also resolves the language in force: a fixed selection gives
 * its own code, while automatic scans the system's preferred entries after ASCII normalisation.
 * Lookups by enum and by code both walk the table linearly.
 */
#include "preferences/NimbraLanguage.h"

#include <algorithm>

#include "model/TextKey.h"

namespace nimbra {

namespace {

struct LanguageRow {
  NimbraLanguage language;
  std::string_view code;
  std::string_view nativeName;
};

constexpr std::array<LanguageRow, 12> kRows{{
    {NimbraLanguage::automatic, "auto", textKey("Automatic (System)")},
    {NimbraLanguage::english, "en", "English"},
    {NimbraLanguage::chinese, "zh-Hans", "简体中文"},
    {NimbraLanguage::hindi, "hi", "हिन्दी"},
    {NimbraLanguage::spanish, "es", "Español"},
    {NimbraLanguage::arabic, "ar", "العربية"},
    {NimbraLanguage::french, "fr", "Français"},
    {NimbraLanguage::bengali, "bn", "বাংলা"},
    {NimbraLanguage::portuguese, "pt", "Português"},
    {NimbraLanguage::indonesian, "id", "Bahasa Indonesia"},
    {NimbraLanguage::urdu, "ur", "اردو"},
    {NimbraLanguage::danish, "da", "Dansk"},
}};

// Falls back to the automatic row for a value with no row of its own, so languageCode and
// nativeName always return a string.
const LanguageRow& rowFor(NimbraLanguage language) {
  for (const auto& row : kRows) {
    if (row.language == language) return row;
  }
  return kRows[0];
}

// ASCII only: the user's locale must not change how a code is compared.
std::string normalisedEntry(std::string_view entry) {
  // Turns "pt_BR" into "pt-br": underscores become dashes, upper-case letters become lower case,
  // and everything else is kept.
  std::string out(entry);
  for (char& c : out) {
    if (c == '_') c = '-';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string_view languageCode(NimbraLanguage language) { return rowFor(language).code; }

std::string_view nativeName(NimbraLanguage language) { return rowFor(language).nativeName; }

std::optional<NimbraLanguage> parseLanguageCode(std::string_view code) {
  for (const auto& row : kRows) {
    if (row.code == code) return row.language;
  }
  return std::nullopt;
}

TextDirection directionForCode(std::string_view code) {
  return (code == "ar" || code == "ur") ? TextDirection::rightToLeft : TextDirection::leftToRight;
}

std::string effectiveLanguageCode(NimbraLanguage selection,
                                  const std::vector<std::string>& preferredLanguages) {
  if (selection != NimbraLanguage::automatic) return std::string(languageCode(selection));

  // The user's order decides: the first entry that matches any row wins, so {"xx", "pt_BR", "en"}
  // gives "pt".
  for (const auto& raw : preferredLanguages) {
    const std::string entry = normalisedEntry(raw);
    // Traditional Chinese included: simplified is the only Chinese we ship.
    if (entry.starts_with("zh")) return "zh-Hans";
    for (const auto& row : kRows) {
      // Automatic is skipped so that an entry "auto" never matches. Chinese is skipped because
      // every entry starting with "zh" has already returned above.
      if (row.language == NimbraLanguage::automatic || row.language == NimbraLanguage::chinese) {
        continue;
      }
      const std::string_view code = row.code;
      // A match is the whole code, or the code followed by a dash: "en-gb" gives "en", while "eng"
      // gives nothing.
      if (entry == code ||
          (entry.size() > code.size() && entry.starts_with(code) && entry[code.size()] == '-')) {
        return std::string(code);
      }
    }
  }
  return "en";
}

std::string_view nativeNameForCode(std::string_view code) {
  auto it = std::find_if(kRows.begin(), kRows.end(),
                         [&](const LanguageRow& row) { return row.code == code; });
  return it == kRows.end() ? std::string_view("English") : it->nativeName;
}

}  // namespace nimbra
