/*
 * Tests NimbraAppearancePreferences, which loads the appearance mode from two settings stores when
 * it is built and then saves and announces later changes. On load, the program's own store is read
 * first, then the sibling store, and automatic is the default; nothing is written while loading.
 * setMode writes only the own key, and only when the mode really changes, and it writes before
 * appearanceChanged fires. Null stores leave the mode in memory only. The desktop's look is read
 * live from the simulated system preferences, whatever the mode is. The mode helpers for parsing,
 * the light rule and the forced looks are checked at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "BuildSettings.h"
#include "backends/sim/SimServices.h"
#include "backends/sim/SimMainLoop.h"
#include "preferences/FakeSettingsStore.h"
#include "preferences/NimbraAppearancePreferences.h"

namespace nimbra {
namespace {

using Mode = NimbraAppearanceMode;
// The key names the own and sibling stores keep the mode under; the tests only put and compare
// values under them.
constexpr const char* kOwnKey = NimbraAppearancePreferences::kStorageKey;
constexpr const char* kSiblingKey = NimbraAppearancePreferences::kSiblingStorageKey;

class AppearancePreferencesTest : public testing::Test {
 protected:
  // The stores are read during construction, so each test seeds own_ and sibling_ first and calls
  // make() after.
  std::unique_ptr<NimbraAppearancePreferences> make() {
    return std::make_unique<NimbraAppearancePreferences>(own_, sibling_, system_);
  }

  // loop_ must stay declared before system_, which is built from it; members are initialised in
  // declaration order.
  sim::SimMainLoop loop_;
  sim::SimSystemPreferences system_{loop_};
  std::shared_ptr<test::FakeSettingsStore> own_ = std::make_shared<test::FakeSettingsStore>();
  std::shared_ptr<test::FakeSettingsStore> sibling_ = std::make_shared<test::FakeSettingsStore>();
};

// A nullopt store field means the key is absent from that store; expected is the mode right after
// construction.
struct LoadCase {
  const char* name;
  std::optional<SettingValue> own;
  std::optional<SettingValue> sibling;
  Mode expected;
};
// Makes gtest print the case's name rather than its raw bytes when a case fails.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class AppearanceLoadTest : public AppearancePreferencesTest,
                           public testing::WithParamInterface<LoadCase> {};

// After loading, neither store has been written, and the own value is still stored as it was even
// when it did not parse, such as "Sepia".
TEST_P(AppearanceLoadTest, OwnValueWinsThenSiblingThenAutomaticAndNothingIsWritten) {
  const auto& c = GetParam();
  if (c.own) own_->put(kOwnKey, *c.own);
  if (c.sibling) sibling_->put(kSiblingKey, *c.sibling);
  auto prefs = make();
  EXPECT_EQ(prefs->mode(), c.expected);
  EXPECT_TRUE(own_->writes().empty());
  EXPECT_TRUE(sibling_->writes().empty());
  EXPECT_EQ(own_->value(kOwnKey), c.own);
}

// Wraps a C string as a text-valued SettingValue, so it differs from the bool and number kinds.
SettingValue text(const char* s) { return SettingValue(std::string(s)); }

// An own text value wins even when it is no mode: "Sepia" still hides the sibling's Dark and
// yields automatic. An own value of the wrong kind (true) falls back to the sibling. Matching is
// case-sensitive, so "dark" is no mode. The last argument names each instance after its name
// field.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, AppearanceLoadTest,
    testing::Values(
        LoadCase{"NothingStored", std::nullopt, std::nullopt, Mode::automatic},
        LoadCase{"SiblingOnly", std::nullopt, text("Dark"), Mode::dark},
        LoadCase{"OwnBeatsSibling", text("Light"), text("Dark"), Mode::light},
        LoadCase{"OwnAutomaticBeatsSibling", text("Automatic"), text("Dark"), Mode::automatic},
        LoadCase{"OwnUnknownBeatsSibling", text("Sepia"), text("Dark"), Mode::automatic},
        LoadCase{"LowerCaseIsNoMode", text("dark"), std::nullopt, Mode::automatic},
        LoadCase{"SiblingLowerCase", std::nullopt, text("light"), Mode::automatic},
        LoadCase{"OwnOfWrongKindFallsBack", SettingValue(true), text("Light"), Mode::light},
        LoadCase{"OwnDark", text("Dark"), std::nullopt, Mode::dark}),
    [](const auto& info) { return info.param.name; });

// The sibling's Dark is loaded but not copied into the own store. The calls light, light,
// automatic produce two writes, since the repeated light is no change.
TEST_F(AppearancePreferencesTest, OnlyARealChangeWritesAndThenAnnounces) {
  sibling_->put(kSiblingKey, text("Dark"));
  auto prefs = make();
  ASSERT_EQ(prefs->mode(), Mode::dark);

  std::vector<std::optional<std::string>> storedWhenAnnounced;
  // The slot reads the own store when it is called, so seeing "Light" and then "Automatic" proves
  // each write happens before its announcement.
  auto connection = prefs->appearanceChanged.connect(
      [&] { storedWhenAnnounced.push_back(own_->textValue(kOwnKey)); });

  prefs->setMode(Mode::dark);  // the sibling's value, assigned again: no change
  EXPECT_TRUE(own_->writes().empty());
  EXPECT_TRUE(storedWhenAnnounced.empty());

  prefs->setMode(Mode::light);
  prefs->setMode(Mode::light);
  prefs->setMode(Mode::automatic);
  EXPECT_EQ(own_->writes(), (std::vector<std::string>{kOwnKey, kOwnKey}));
  EXPECT_EQ(storedWhenAnnounced, (std::vector<std::optional<std::string>>{"Light", "Automatic"}));
  EXPECT_TRUE(sibling_->writes().empty());
  // The sibling keeps its Dark even after the own store has changed twice.
  EXPECT_EQ(sibling_->textValue(kSiblingKey), "Dark");
}

// With both stores null, loading gives automatic and setMode still changes the mode in memory and
// announces once.
TEST_F(AppearancePreferencesTest, MissingDomainsAreSimplyAbsent) {
  auto prefs = std::make_unique<NimbraAppearancePreferences>(nullptr, nullptr, system_);
  EXPECT_EQ(prefs->mode(), Mode::automatic);
  int announced = 0;
  auto connection = prefs->appearanceChanged.connect([&] { ++announced; });
  prefs->setMode(Mode::dark);
  EXPECT_EQ(prefs->mode(), Mode::dark);
  EXPECT_EQ(announced, 1);
}

// Each pair sets the mode and then the desktop look, with no loop run in between; mode() stays
// what was set, and desktopAppearance() reports the new desktop look at once, even under a forced
// mode.
TEST_F(AppearancePreferencesTest, TheDesktopsLookIsReadLiveWhateverTheMode) {
  struct Case {
    Mode mode;
    AppearanceName desktop;
  };
  const Case cases[] = {
      {Mode::automatic, AppearanceName::aqua},
      {Mode::automatic, AppearanceName::darkAqua},
      {Mode::light, AppearanceName::darkAqua},
      {Mode::dark, AppearanceName::aqua},
  };
  auto prefs = make();
  for (const auto& c : cases) {
    // Labels any failure with the mode's identifier and the desktop look's name.
    SCOPED_TRACE(std::string(appearanceModeIdentifier(c.mode)) + " on " + appearanceNameText(c.desktop));
    prefs->setMode(c.mode);
    system_.setEffectiveAppearance(c.desktop);
    EXPECT_EQ(prefs->mode(), c.mode);
    EXPECT_EQ(prefs->desktopAppearance(), c.desktop);
  }
}

TEST_F(AppearancePreferencesTest, OpenReadsTheSiblingDomainAndWritesOnlyOurs) {
  // A SettingsDomains double that creates a fake store the first time a domain is opened and keeps
  // it in the map, so the test can inspect what open() used.
  class Domains final : public SettingsDomains {
   public:
    std::shared_ptr<SettingsStore> open(const std::string& domain) override {
      auto& store = stores[domain];
      if (!store) store = std::make_shared<test::FakeSettingsStore>();
      return store;
    }
    void flushAll() override {}
    std::map<std::string, std::shared_ptr<test::FakeSettingsStore>> stores;
  } domains;
  // Opening the sibling domain first creates its store so the value can be put before the
  // preferences read it.
  domains.open(build::siblingDomain);
  domains.stores[build::siblingDomain]->put(kSiblingKey, text("Light"));

  auto prefs = NimbraAppearancePreferences::open(domains, system_);
  EXPECT_EQ(prefs->mode(), Mode::light);
  prefs->setMode(Mode::dark);
  // The own store is the one opened under build::identifier.
  EXPECT_EQ(domains.stores[build::identifier]->textValue(kOwnKey), "Dark");
  EXPECT_TRUE(domains.stores[build::siblingDomain]->writes().empty());
}

// Each mode's identifier parses back to that mode, and near misses (other case, a trailing space,
// empty, another word) parse to nothing.
TEST(NimbraAppearanceModeTest, IdentifiersParseExactly) {
  for (auto mode : kAllAppearanceModes) {
    EXPECT_EQ(parseAppearanceMode(appearanceModeIdentifier(mode)), mode);
  }
  for (const char* notAMode : {"automatic", "LIGHT", "Dark ", "", "System"}) {
    EXPECT_EQ(parseAppearanceMode(notAMode), std::nullopt) << notAMode;
  }
}

// A forced mode decides lightness against any system scheme, while automatic follows the scheme;
// only automatic forces no appearance and no colour scheme.
TEST(NimbraAppearanceModeTest, LightRuleAndForcedLooks) {
  EXPECT_TRUE(isLightInterface(Mode::light, ColorScheme::dark));
  EXPECT_FALSE(isLightInterface(Mode::dark, ColorScheme::light));
  EXPECT_TRUE(isLightInterface(Mode::automatic, ColorScheme::light));
  EXPECT_FALSE(isLightInterface(Mode::automatic, ColorScheme::dark));

  EXPECT_EQ(forcedAppearance(Mode::automatic), std::nullopt);
  EXPECT_EQ(forcedAppearance(Mode::light), AppearanceName::aqua);
  EXPECT_EQ(forcedAppearance(Mode::dark), AppearanceName::darkAqua);
  EXPECT_EQ(forcedColorScheme(Mode::automatic), std::nullopt);
  EXPECT_EQ(forcedColorScheme(Mode::light), ColorScheme::light);
  EXPECT_EQ(forcedColorScheme(Mode::dark), ColorScheme::dark);
}

}  // namespace
}  // namespace nimbra
