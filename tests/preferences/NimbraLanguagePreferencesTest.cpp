/*
 * Tests NimbraLanguagePreferences, which loads a stored language choice, saves every new choice
 * and announces it, and works out the language in effect. When the choice is automatic, the code,
 * locale and text direction follow the simulated system's preferred languages. Texts are looked up
 * in the tables shipped in the source tree through a StringsCatalog. A system locale change is
 * announced through a task posted to the sim main loop, so it arrives only when the loop runs.
 * That task is also checked for the case where the object is gone before it runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "backends/sim/SimServices.h"
#include "backends/sim/SimMainLoop.h"
#include "preferences/Environment.h"
#include "preferences/FakeSettingsStore.h"
#include "preferences/NimbraLanguagePreferences.h"
#include "preferences/ResourceLocator.h"

namespace nimbra {
namespace {

using Key = std::string;
// The key the language choice is stored under.
constexpr const char* kKey = NimbraLanguagePreferences::kStorageKey;

class LanguagePreferencesTest : public testing::Test {
 protected:
  // Reads store_ when called, so a test can replace or null store_ first. EXPECT rather than
  // ASSERT is used because ASSERT cannot return from a function that returns a value. Catalog
  // diagnostics go into diagnostics_.
  std::unique_ptr<NimbraLanguagePreferences> make() {
    // The tables shipped with the program, in the source tree.
    auto resources =
        findResourcesDirectory(processEnvironment(), std::nullopt, sourceTreeResourcesDirectory());
    EXPECT_TRUE(resources.has_value());
    return std::make_unique<NimbraLanguagePreferences>(store_, system_, loop_,
                                                       StringsCatalog(resources, &diagnostics_));
  }

  // loop_ is declared before system_, which is built from it.
  sim::SimMainLoop loop_;
  sim::SimSystemPreferences system_{loop_};
  std::shared_ptr<test::FakeSettingsStore> store_ = std::make_shared<test::FakeSettingsStore>();
  std::ostringstream diagnostics_;
};

// An unknown code, a code in the wrong case and a number all read as automatic, and none of them
// is rewritten.
TEST_F(LanguagePreferencesTest, LoadingReadsTheChoiceAndWritesNothing) {
  struct Case {
    const char* name;
    std::optional<SettingValue> stored;
    NimbraLanguage expected;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, NimbraLanguage::automatic},
      {"a language", SettingValue(std::string("da")), NimbraLanguage::danish},
      {"automatic", SettingValue(std::string("auto")), NimbraLanguage::automatic},
      {"unknown code", SettingValue(std::string("xx")), NimbraLanguage::automatic},
      {"wrong case", SettingValue(std::string("DA")), NimbraLanguage::automatic},
      {"wrong kind", SettingValue(3.0), NimbraLanguage::automatic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh store so values and writes do not carry over from the previous case.
    store_ = std::make_shared<test::FakeSettingsStore>();
    if (c.stored) store_->put(kKey, *c.stored);
    auto prefs = make();
    EXPECT_EQ(prefs->selection(), c.expected);
    EXPECT_TRUE(store_->writes().empty());
    EXPECT_EQ(store_->value(kKey), c.stored) << "an unknown value stays stored";
  }
}

// Unlike the appearance mode, assigning the same language again still writes and notifies;
// automatic is stored as "auto".
TEST_F(LanguagePreferencesTest, EveryAssignmentNotifiesAndStoresTheCode) {
  auto prefs = make();
  std::vector<NimbraLanguage> seen;
  // The slot reads selection() when it is called, so the new value is already in place when
  // changed fires.
  auto connection = prefs->changed.connect([&] { seen.push_back(prefs->selection()); });

  prefs->setSelection(NimbraLanguage::arabic);
  prefs->setSelection(NimbraLanguage::arabic);
  prefs->setSelection(NimbraLanguage::automatic);

  EXPECT_EQ(seen, (std::vector<NimbraLanguage>{NimbraLanguage::arabic, NimbraLanguage::arabic,
                                               NimbraLanguage::automatic}));
  EXPECT_EQ(store_->writes(), (std::vector<Key>{kKey, kKey, kKey}));
  EXPECT_EQ(store_->textValue(kKey), "auto");
}

// With no store, the choice is kept in memory and applies at once.
TEST_F(LanguagePreferencesTest, WithoutAStoreTheChoiceLastsForTheRun) {
  store_ = nullptr;
  auto prefs = make();
  prefs->setSelection(NimbraLanguage::french);
  EXPECT_EQ(prefs->effectiveCode(), "fr");
}

// Under automatic, "ar_SA.UTF-8" gives "ar" with right-to-left text, and "zh-Hant-TW" gives
// "zh-Hans" with a locale in script Hans. Once urdu is fixed, a new system list changes nothing.
TEST_F(LanguagePreferencesTest, EffectiveCodeLocaleAndDirectionFollowTheSystemWhenAutomatic) {
  auto prefs = make();
  system_.setPreferredLanguages({"ar_SA.UTF-8"});
  EXPECT_EQ(prefs->effectiveCode(), "ar");
  EXPECT_EQ(prefs->direction(), TextDirection::rightToLeft);
  EXPECT_STREQ(prefs->locale().getLanguage(), "ar");

  system_.setPreferredLanguages({"zh-Hant-TW"});
  EXPECT_EQ(prefs->effectiveCode(), "zh-Hans");
  EXPECT_STREQ(prefs->locale().getScript(), "Hans");
  EXPECT_EQ(prefs->direction(), TextDirection::leftToRight);

  prefs->setSelection(NimbraLanguage::urdu);
  system_.setPreferredLanguages({"pt-BR"});
  EXPECT_EQ(prefs->effectiveCode(), "ur");
  EXPECT_EQ(prefs->direction(), TextDirection::rightToLeft);
}

// A fixed danish choice overrides the pt-BR system list. formatted fills %@ with its argument, and
// an untranslated key comes back unchanged. Under automatic with fr-FR first, the French table is
// used, including its no-break space before the colon. No lookup writes a diagnostic.
TEST_F(LanguagePreferencesTest, LooksTextsUpInTheShippedTables) {
  auto prefs = make();
  system_.setPreferredLanguages({"pt-BR"});
  prefs->setSelection(NimbraLanguage::danish);
  EXPECT_EQ(prefs->localized("The selected language is applied immediately."),
            "Det valgte sprog anvendes med det samme.");
  EXPECT_EQ(prefs->formatted("Version %@ · Linux (X11)", "0.5.10"), "Version 0.5.10 · Linux (X11)");
  EXPECT_EQ(prefs->localized("A text nobody translated"), "A text nobody translated");

  prefs->setSelection(NimbraLanguage::automatic);
  system_.setPreferredLanguages({"fr-FR", "en"});
  EXPECT_EQ(prefs->formatted("Follows the system language automatically · Currently %@",
                             nativeNameForCode(prefs->effectiveCode())),
            "Suit automatiquement la langue du système · Actuellement\u00a0: Français");

  system_.setPreferredLanguages({"en-GB"});  // English has no table: keys as written
  EXPECT_EQ(prefs->localized("Language"), "Language");
  EXPECT_TRUE(diagnostics_.str().empty()) << diagnostics_.str();
}

// The localeChanged notification is counted only after runPending, so it is posted rather than
// sent at once; under a fixed language nothing is posted.
TEST_F(LanguagePreferencesTest, LocaleChangeNotifiesLaterAndOnlyWhenAutomatic) {
  auto prefs = make();
  int notifications = 0;
  auto connection = prefs->changed.connect([&] { ++notifications; });

  system_.announce(SystemPreferencesEvent::localeChanged);
  loop_.runPending();
  EXPECT_EQ(notifications, 1);

  prefs->setSelection(NimbraLanguage::hindi);
  notifications = 0;
  system_.announce(SystemPreferencesEvent::localeChanged);
  loop_.runPending();
  EXPECT_EQ(notifications, 0) << "a fixed language does not depend on the system";
}

// Announcing posts the preferences' task first, and the destroyer then deletes the object before
// that task runs. The task must do nothing, and the queue must end empty.
TEST_F(LanguagePreferencesTest, ATaskPostedBeforeTheObjectWentDoesNothing) {
  auto prefs = make();
  int notifications = 0;
  auto counter = prefs->changed.connect([&] { ++notifications; });
  // Subscribed after the preferences, so it runs after they posted their task.
  auto destroyer = system_.subscribe(SystemPreferencesEvent::localeChanged, [&] { prefs.reset(); });

  system_.announce(SystemPreferencesEvent::localeChanged);
  loop_.runPending();  // runs the posted task with the object gone (sanitizers watch)

  EXPECT_EQ(prefs, nullptr);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(loop_.pendingCount(), 0u);
}

}  // namespace
}  // namespace nimbra
