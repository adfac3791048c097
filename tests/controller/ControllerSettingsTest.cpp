/*
 * Tests how the controller loads, checks and saves its settings through the fixture's simulated
 * store. A table of cases puts values into the store, builds the controller with make(), runs each
 * case's checks and confirms that loading wrote nothing back. The fixture tests that follow cover
 * several behaviours: keys copied from an older settings domain, how setters write, announce and
 * count passes, the animation setting combined with the desktop's reduce-motion flag, and what
 * compatibility mode does to panels, status and the sample generation. Store values must be put
 * before make(), because the checks read what the controller loaded.
 */
#include <cmath>
#include <limits>

#include "ControllerFixture.h"
#include "model/NimbraColor.h"
#include "overlay/PanelFade.h"

namespace nimbra::testing {
namespace {

// One table row. The name becomes the test's suffix through the instantiation lambda. Each stored
// value keeps its own kind (number, text, bool or list), and the loader checks that kind as well
// as the value.
struct LoadCase {
  const char* name;
  std::map<std::string, SettingValue> stored;
  std::function<void(const NimbraController&)> check;
};

// Combines the controller fixture with googletest's parameter interface, so each LoadCase runs
// against a fresh simulated store and controller.
class SettingsLoad : public ControllerFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, TakesValidValuesAndFallsBackOtherwise) {
  // The values go in before make(), so the controller finds them when it loads. Their order does
  // not matter because the map iterates by key.
  for (const auto& [key, value] : GetParam().stored) store->put(key, value);
  make();
  GetParam().check(*controller);
  // Clamping or defaulting a bad value only changes the controller's copy. For example, a stored
  // dimOpacity of 1.7 loads as 1.0, but the store keeps 1.7 untouched.
  EXPECT_EQ(store->totalWrites(), 0) << "loading writes nothing back";
}

// Non-finite numbers show that such values are replaced by a fallback instead of being clamped
// into range.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLoad,
    ::testing::Values(
        LoadCase{"EmptyStoreGivesDefaults", {},
                 [](const NimbraController& c) {
                   // Only make() has run, so the controller can be enabled while its status on the
                   // next lines still reads paused.
                   EXPECT_TRUE(c.isEnabled());
                   EXPECT_EQ(c.preset(), NimbraPreset::calm);
                   EXPECT_FALSE(c.presetCustomized());
                   EXPECT_EQ(c.dimOpacity(), 0.24);
                   EXPECT_EQ(c.backdropMode(), BackdropMode::frost);
                   EXPECT_EQ(c.tintHex(), NimbraColor::defaultHex);
                   EXPECT_EQ(c.frostStrength(), 0.76);
                   EXPECT_EQ(c.frostTone(), FrostTone::automatic);
                   EXPECT_EQ(c.glassDepth(), GlassDepth::dense);
                   EXPECT_EQ(c.trackingMode(), WindowTrackingMode::locked);
                   EXPECT_FALSE(c.compatibilityMode());
                   EXPECT_FALSE(c.wholeAppFocus());
                   EXPECT_TRUE(c.ignoredApps().empty());
                   EXPECT_TRUE(c.companionApps().empty());
                   EXPECT_TRUE(c.animations());
                   EXPECT_EQ(c.backdropScreens(), BackdropScreens::every);
                   EXPECT_TRUE(c.leaveFullScreenClear());
                   EXPECT_EQ(c.backdropStatus(), NimbraBackdropStatus::paused);
                   EXPECT_EQ(c.sessionTimeLabel(), "25:00");
                 }},
        LoadCase{"StrengthsAreLimited", {{"dimOpacity", 1.7}, {"frostStrength", -0.3}},
                 [](const NimbraController& c) {
                   // Strengths are limited to the range 0 to 1: 1.7 becomes 1.0 and -0.3 becomes
                   // 0.0.
                   EXPECT_EQ(c.dimOpacity(), 1.0);
                   EXPECT_EQ(c.frostStrength(), 0.0);
                 }},
        LoadCase{"NonFiniteStrengthsTakeTheirOwnFallbacks", {{"dimOpacity", kNaN}, {"frostStrength", kInf}},
                 [](const NimbraController& c) {
                   // NaN dimOpacity falls back to 0.24, which equals its default. Infinite
                   // frostStrength falls back to 0.88, not its default of 0.76, because each
                   // strength has its own fallback for non-finite input.
                   EXPECT_EQ(c.dimOpacity(), 0.24);
                   EXPECT_EQ(c.frostStrength(), 0.88);
                 }},
        LoadCase{"NumbersStoredAsTextAreIgnored", {{"frostStrength", std::string("0.5")}, {"dimOpacity", true}},
                 [](const NimbraController& c) {
                   // A number stored as text ("0.5") and a bool stored where a number belongs are
                   // both ignored, so the defaults 0.76 and 0.24 stay.
                   EXPECT_EQ(c.frostStrength(), 0.76);
                   EXPECT_EQ(c.dimOpacity(), 0.24);
                 }},
        LoadCase{"RawValuesAreCaseSensitive",
                 {{"preset", std::string("deep")}, {"backdropMode", std::string("Frosted")},
                  {"glassDepth", std::string("Soft")}, {"frostTone", std::string("DARK")},
                  {"trackingMode", std::string("Smooth")}},
                 [](const NimbraController& c) {
                   // Only exact spellings load. "Soft" and "Smooth" match their values, while
                   // "deep" and "DARK" fall back to calm and automatic. "Frosted" ends at frost
                   // only because frost is the default.
                   EXPECT_EQ(c.preset(), NimbraPreset::calm);
                   EXPECT_EQ(c.backdropMode(), BackdropMode::frost);
                   EXPECT_EQ(c.glassDepth(), GlassDepth::soft);
                   EXPECT_EQ(c.frostTone(), FrostTone::automatic);
                   EXPECT_EQ(c.trackingMode(), WindowTrackingMode::smooth);
                 }},
        LoadCase{"ExactRawValuesLoad", {{"preset", std::string("Deep")}, {"backdropMode", std::string("Hybrid")}},
                 [](const NimbraController& c) {
                   EXPECT_EQ(c.preset(), NimbraPreset::deep);
                   EXPECT_EQ(c.backdropMode(), BackdropMode::hybrid);
                 }},
        LoadCase{"BooleansOnlyFromBooleans",
                 {{"isEnabled", false}, {"compatibilityMode", 1.0}, {"wholeAppFocus", std::string("true")},
                  {"presetCustomized", true}, {"animations", 0.0}},
                 [](const NimbraController& c) {
                   // Only the bool entries take effect. The number 1.0, the text "true" and the
                   // number 0.0 leave compatibilityMode, wholeAppFocus and animations at their
                   // defaults.
                   EXPECT_FALSE(c.isEnabled());
                   EXPECT_TRUE(c.animations());
                   EXPECT_FALSE(c.compatibilityMode());
                   EXPECT_FALSE(c.wholeAppFocus());
                   EXPECT_TRUE(c.presetCustomized());
                 }},
        LoadCase{"AnimationsTurnedOff", {{"animations", false}},
                 [](const NimbraController& c) {
                   // With the animations setting off, fades are off too.
                   EXPECT_FALSE(c.animations());
                   EXPECT_FALSE(c.fadesEnabled());
                 }},
        LoadCase{"ScreenChoicesRead", {{"backdropScreens", std::string("focusScreen")}, {"leaveFullScreenClear", false}},
                 [](const NimbraController& c) {
                   // The raw value for the focus-screen choice is spelled "focusScreen".
                   EXPECT_EQ(c.backdropScreens(), BackdropScreens::focusScreen);
                   EXPECT_FALSE(c.leaveFullScreenClear());
                 }},
        LoadCase{"ScreenChoicesOfTheWrongKindFallBack",
                 {{"backdropScreens", std::string("FocusScreen")}, {"leaveFullScreenClear", 0.0}},
                 [](const NimbraController& c) {
                   // "FocusScreen" differs only in case and still falls back to every. A 0.0
                   // stored for a bool keeps the default of true.
                   EXPECT_EQ(c.backdropScreens(), BackdropScreens::every);
                   EXPECT_TRUE(c.leaveFullScreenClear());
                 }},
        LoadCase{"TintIsNormalisedOrDefaulted", {{"tintHex", std::string("  #b97a6a\n")}},
                 [](const NimbraController& c) { EXPECT_EQ(c.tintHex(), "#B97A6A"); }},
        LoadCase{"UnreadableTintGivesTheDefault", {{"tintHex", std::string("#12345G")}},
                 [](const NimbraController& c) { EXPECT_EQ(c.tintHex(), NimbraColor::defaultHex); }},
        LoadCase{"ListsMergeDuplicatesAndNeedTexts",
                 {{"ignoredApps", StringList{"a", "b", "a"}}, {"companionApps", std::string("a")}},
                 [](const NimbraController& c) {
                   // Repeated entries collapse into the set. A single text where a list belongs
                   // leaves companionApps empty.
                   EXPECT_EQ(c.ignoredApps(), (std::set<std::string>{"a", "b"}));
                   EXPECT_TRUE(c.companionApps().empty());
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys from the older domain are copied only where the current store lacks them. Here dimOpacity
// 0.5 is copied into both the controller and the store, while the stored frostStrength 0.3 wins
// over the older 0.4. compatibilityMode is not copied at all, and movementMode keeps its key and
// its text "Smooth".
TEST_F(ControllerFixture, LegacySettingsFillOnlyWhatIsMissing) {
  auto legacy = sim.settings.store("com.brisval.sovra");
  legacy->put("dimOpacity", 0.5);
  legacy->put("frostStrength", 0.4);
  legacy->put("compatibilityMode", true);  // never migrated
  legacy->put("movementMode", std::string("Smooth"));
  store->put("frostStrength", 0.3);
  make();
  EXPECT_EQ(controller->dimOpacity(), 0.5);
  EXPECT_EQ(store->numberValue("dimOpacity"), 0.5);
  EXPECT_EQ(controller->frostStrength(), 0.3);
  EXPECT_FALSE(store->contains("compatibilityMode"));
  EXPECT_EQ(store->textValue("movementMode"), "Smooth");
  EXPECT_EQ(legacy->totalWrites(), 0) << "the earlier product's settings are only read";
}

// If the older domain cannot be opened, nothing is copied or written and the defaults stand.
TEST_F(ControllerFixture, MissingLegacyDomainSkipsTheMigration) {
  sim.settings.refuse("com.brisval.sovra");
  make();
  EXPECT_EQ(store->totalWrites(), 0);
  EXPECT_EQ(controller->dimOpacity(), 0.24);
}

// The store is seeded as disabled and the controller is only made, not started, so the passes
// counted below come from the setters alone.
TEST_F(ControllerFixture, StyleChangesPersistAndMarkThePresetCustomised) {
  store->put("isEnabled", false);
  make();
  controller->setDimOpacity(0.5);
  EXPECT_TRUE(controller->presetCustomized());
  EXPECT_EQ(store->boolValue("presetCustomized"), true);
  EXPECT_EQ(store->numberValue("dimOpacity"), 0.5);
  controller->setDimOpacity(0.5);
  // A repeated equal value is still written to the store, but it is neither announced again nor
  // does it write presetCustomized again.
  EXPECT_EQ(store->writes("dimOpacity"), 2) << "an equal value is written again";
  EXPECT_EQ(store->writes("presetCustomized"), 1);
  EXPECT_EQ(count(ControllerProperty::dimOpacity), 1) << "an equal value is not announced again";
  EXPECT_EQ(controller->passCount(), 2u) << "one pass per assignment";

  // Assigned tints are not normalised the way loaded ones are (lowercase here stays lowercase).
  controller->setTintHex("#abcdef");
  EXPECT_EQ(store->textValue("tintHex"), "#abcdef") << "stored exactly as assigned";
}

// Switching the backdrop off fades it out where fades run, and takes it away
// at once where the user or the desktop turned them off.
TEST_F(ControllerFixture, AnimationsFollowTheSettingAndTheDesktopsReduceMotion) {
  PanelCapabilities fading;
  fading.fadesOpacity = true;
  desktop.setCapabilities(fading);
  makeAndStart();
  ASSERT_FALSE(visiblePanels().empty());
  // Returns whether panels were still visible right after switching off, which means a fade was
  // running. Either way, after kFadeDuration they must be gone, and switching back on must show
  // them again.
  const auto switchOffAndOn = [this] {
    controller->setIsEnabled(false);
    const bool stillFading = !visiblePanels().empty();
    sim.loop.advance(kFadeDuration);
    sim.settle();
    EXPECT_TRUE(visiblePanels().empty());
    controller->setIsEnabled(true);
    sim.loop.advance(kFadeDuration);
    sim.settle();
    EXPECT_FALSE(visiblePanels().empty());
    return stillFading;
  };
  EXPECT_TRUE(switchOffAndOn()) << "fades by default";

  // Turning animations off is stored and announced once, after which switching off removes the
  // panels at once.
  controller->setAnimations(false);
  EXPECT_EQ(store->boolValue("animations"), false);
  EXPECT_EQ(count(ControllerProperty::animations), 1);
  EXPECT_FALSE(switchOffAndOn());

  controller->setAnimations(true);
  // The desktop's reduce-motion flag disables fades while the user's animations setting stays
  // true.
  sim.system.setReducesMotion(true);
  sim.settle();
  EXPECT_TRUE(controller->animations()) << "the user's choice stays as it was";
  EXPECT_FALSE(controller->fadesEnabled());
  EXPECT_FALSE(switchOffAndOn());

  // Once the desktop flag clears, fades come back because the user's setting was never changed.
  sim.system.setReducesMotion(false);
  sim.settle();
  EXPECT_TRUE(switchOffAndOn());
}

// Tracking mode, whole-app focus and ignored apps are not style settings, so presetCustomized
// stays false. Each of the three setters still runs one pass, giving a count of 3.
TEST_F(ControllerFixture, NonStyleSettingsLeaveThePresetAlone) {
  store->put("isEnabled", false);
  make();
  controller->setTrackingMode(WindowTrackingMode::smooth);
  controller->setWholeAppFocus(true);
  controller->setIgnoredApps({"x"});
  EXPECT_FALSE(controller->presetCustomized());
  EXPECT_EQ(store->textValue("trackingMode"), "Smooth");
  EXPECT_EQ(store->textListValue("ignoredApps"), (StringList{"x"}));
  EXPECT_EQ(controller->passCount(), 3u);
}

// Without accessibility trust, compatibility mode cannot draw, so all panels hide and the status
// becomes needsAccessibility. The sample generation rises by exactly one, which marks reads taken
// before the switch as stale.
TEST_F(ControllerFixture, CompatibilityModeHidesBothRenderersAndStalesReads) {
  makeAndStart();
  ASSERT_TRUE(controller->pinnedWindow());
  // Gives the first panels time to appear before the switch.
  advance(0.1);
  ASSERT_FALSE(visiblePanels().empty());
  const auto generation = controller->sampleGeneration();
  controller->setCompatibilityMode(true);
  EXPECT_EQ(controller->sampleGeneration(), generation + 1);
  EXPECT_TRUE(visiblePanels().empty()) << "no permission: nothing is drawn";
  EXPECT_EQ(controller->backdropStatus(), NimbraBackdropStatus::needsAccessibility);
  EXPECT_EQ(store->boolValue("compatibilityMode"), true);
}

}  // namespace
}  // namespace nimbra::testing

namespace nimbra::testing {
namespace {

// Changing mode fades one backdrop out while the other fades in, each over
// the usual 200 ms.
TEST_F(ControllerFixture, AModeChangeFadesTheOldBackdropOutAndTheNewOneIn) {
  PanelCapabilities fading;
  fading.fadesOpacity = true;
  desktop.setCapabilities(fading);
  // Trust and window naming let the compatibility renderer draw, so the crossfade has a second
  // backdrop to fade in.
  sim.accessibility.setTrusted(true);
  sim.accessibility.setNamesWindows(true);
  makeAndStart();
  advance(0.3);
  const auto before = visiblePanels();
  ASSERT_EQ(before.size(), 1u);
  const WindowNumber stationary = before.front().number;
  // Finds a panel by its window number among the live panels, or returns an empty record once that
  // panel is gone.
  const auto panel = [this](WindowNumber n) {
    for (const auto& p : desktop.livePanels()) {
      if (p.number == n) return p;
    }
    return sim::SimPanelRecord{};
  };

  controller->setCompatibilityMode(true);
  sim.settle();
  const auto shown = visiblePanels();
  ASSERT_EQ(shown.size(), 2u) << "both while they cross";
  // Of the two panels shown, the floating one is whichever is not the stationary panel.
  const WindowNumber floating = shown.front().number == stationary ? shown.back().number
                                                                   : shown.front().number;
  sim.loop.advance(std::chrono::milliseconds(100));
  // Halfway through the 200 ms fade the opacities are 0.125 and 0.875 rather than 0.5 each, so the
  // fade does not change at a constant rate.
  EXPECT_DOUBLE_EQ(panel(stationary).opacity, 0.125);
  EXPECT_DOUBLE_EQ(panel(floating).opacity, 0.875);
  sim.loop.advance(std::chrono::milliseconds(100));
  sim.settle();
  // At 200 ms the old panel is hidden and the new one sits at full opacity.
  EXPECT_FALSE(panel(stationary).visible);
  EXPECT_TRUE(panel(floating).visible);
  EXPECT_EQ(panel(floating).opacity, 1.0);
}

}  // namespace
}  // namespace nimbra::testing
