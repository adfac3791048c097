// The key inventory and the strings tables of the ten translated languages.
//
// The inventory is what scripts/strings-keys finds in src/: the keys named in
// text(), formatted(), localized() and LocalizedText{} and every key marked
// with textKey() where it is kept in a constant or a table. The ctest fixture
// strings_inventory_scan writes it into the build tree before these tests run
// (NIMBRA_STRINGS_INVENTORY: translated.strings, the keys to translate, and
// untranslated.strings, the brand names, looked up but the same everywhere).
// Three checks keep it whole:
//  - here, every title the core's enumerations and status tables can produce
//    is in it, so a new case whose key was not marked fails;
//  - tests/ui/StringsCoverageTest.cpp renders the panel in its states and every
//    settings page with a recording lookup and fails on any key it lacks;
//  - here, every table is read strictly and holds exactly the keys to
//    translate, each with its key's "%@" count and no other "%" directive.
// No table holds an untranslated brand name. The native language names are
// data and never looked up, so they are in no table either.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "StringsInventoryFile.h"
#include "controller/NimbraController.h"
#include "model/BackdropMode.h"
#include "model/FrostTone.h"
#include "model/GlassDepth.h"
#include "model/NimbraAppearanceMode.h"
#include "model/NimbraBackdropStatus.h"
#include "model/NimbraColor.h"
#include "model/NimbraPreset.h"
#include "overlay/GlassNotice.h"
#include "preferences/NimbraLanguage.h"
#include "preferences/StringsTable.h"
#include "preferences/TextFormat.h"

namespace nimbra {
namespace {

using KeySet = std::set<std::string>;

const KeySet& translatedKeys() {
  static const KeySet keys = test::inventoryKeys("translated.strings");
  return keys;
}

const KeySet& untranslatedKeys() {
  static const KeySet keys = test::inventoryKeys("untranslated.strings");
  return keys;
}

bool inInventory(const std::string& key) {
  return translatedKeys().contains(key) || untranslatedKeys().contains(key);
}

// Every title the core can hand to the lookup from its own tables.
std::vector<std::string> coreTitles() {
  std::vector<std::string> titles;
  auto add = [&](std::string_view title) { titles.emplace_back(title); };
  for (auto mode : allCases<BackdropMode>()) add(rawValue(mode));
  for (auto depth : allCases<GlassDepth>()) add(rawValue(depth));
  for (auto tone : allCases<FrostTone>()) add(rawValue(tone));
  for (auto mode : allCases<NimbraAppearanceMode>()) add(appearanceModeIdentifier(mode));
  for (auto preset : allCases<NimbraPreset>()) {
    add(rawValue(preset));
    add(subtitle(preset));
  }
  for (const auto& status : EnumTraits<NimbraBackdropStatus>::cases) add(message(status.value));
  for (const auto& tint : NimbraColor::presets) add(tint.name);
  for (bool translucent : {false, true}) {
    for (auto blur : {BlurSupport::none, BlurSupport::unconfirmed, BlurSupport::confirmed}) {
      if (auto notice = glassNoticeFor(PanelCapabilities{translucent, blur})) add(*notice);
    }
  }
  add(NimbraController::kInitialFeedback);
  add(NimbraController::kLockedFeedback);
  add(NimbraController::kUnlockedFeedback);
  add(nativeName(NimbraLanguage::automatic));
  return titles;
}

TEST(StringsInventory, HoldsEveryTitleOfTheCoresTables) {
  ASSERT_FALSE(translatedKeys().empty());
  for (const std::string& title : coreTitles()) {
    EXPECT_TRUE(inInventory(title)) << "\"" << title << "\" is shown but not in the inventory: "
                                    << "mark it with textKey()";
  }
}

TEST(StringsInventory, KeepsBrandNamesOutOfTheKeysToTranslate) {
  for (const char* brand : {"BRISVAL NIMBRA", "NIMBRA", "BRISVAL SOFTWARE"}) {
    EXPECT_TRUE(untranslatedKeys().contains(brand)) << brand;
    EXPECT_FALSE(translatedKeys().contains(brand)) << brand;
  }
  for (NimbraLanguage language : kAllLanguages) {
    if (language == NimbraLanguage::automatic) continue;
    EXPECT_FALSE(inInventory(std::string(nativeName(language)))) << nativeName(language);
  }
}

// The languages with a table: every one but automatic and English, whose
// texts are the keys themselves.
std::vector<std::string> translatedCodes() {
  std::vector<std::string> codes;
  for (NimbraLanguage language : kAllLanguages) {
    if (language != NimbraLanguage::automatic && language != NimbraLanguage::english) {
      codes.emplace_back(languageCode(language));
    }
  }
  return codes;
}

std::filesystem::path tablePath(const std::string& code) {
  return std::filesystem::path(NIMBRA_TEST_RESOURCES) / (code + ".lproj") / "Localizable.strings";
}

class StringsTableCheck : public testing::TestWithParam<std::string> {};

TEST_P(StringsTableCheck, HoldsExactlyTheKeysWithTheirValues) {
  const std::string& code = GetParam();
  auto table = readStringsTableFile(tablePath(code));
  ASSERT_TRUE(table) << tablePath(code) << ": " << table.error().reason << " (line "
                     << table.error().line << ")";
  for (const auto& [key, value] : *table) {
    EXPECT_TRUE(translatedKeys().contains(key))
        << code << ": \"" << key << "\" is no key to translate (unused, or a brand name)";
    if (auto fault = formatFault(key, value)) {
      ADD_FAILURE() << code << ": \"" << key << "\" = \"" << value << "\": " << *fault;
    }
  }
  for (const std::string& key : translatedKeys()) {
    EXPECT_TRUE(table->contains(key)) << code << " lacks \"" << key << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, StringsTableCheck, testing::ValuesIn(translatedCodes()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace nimbra
