/*
 * Builds the whole program through AppModel on the simulated platform and checks what a user would
 * see and what gets started. The fixture prepares a desktop with the program's own app, an editor
 * whose one window is frontmost, and Danish as the preferred language. make() then builds the
 * model, capturing printed lines and dropping log lines. advance() moves the simulated clock and
 * settles the simulation, so a test reads state only after the loop has turned. The tests cover
 * start order, the localised status and feedback texts, and how the backdrop colour follows the
 * appearance mode.
 */
#include <gtest/gtest.h>

#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"
#include "preferences/Environment.h"
#include "preferences/ResourceLocator.h"

namespace nimbra {
namespace {

// The program built through its composition root on the simulated desktop,
// speaking Danish.
class AppModelTest : public ::testing::Test {
 protected:
  // Every test starts from this desktop. The expected Danish strings rely on "da-DK" being the
  // only preferred language, and the feedback text relies on the editor being frontmost.
  AppModelTest() {
    sim.desktop.addOwnApp();
    editor = sim.desktop.addApp("org.example.editor", "Editor");
    sim.desktop.addWindow(editor, "notes.txt", Rect{100, 100, 800, 600});
    sim.desktop.setFrontmost(editor);
    sim.system.setPreferredLanguages({"da-DK"});
  }
  // The model is built on demand rather than in the constructor, so a test can change desktop
  // capabilities or accessibility trust first. Printed lines are kept so their count can be
  // checked.
  AppModel& make() {
    AppModelOptions options;
    options.controller.printLine = [this](const std::string& l) { printed.push_back(l); };
    options.controller.logLine = [](const std::string&) {};
    options.resourcesDirectory = findResourcesDirectory(processEnvironment(), std::nullopt);
    model = std::make_unique<AppModel>(sim.platform(), std::move(options));
    return *model;
  }
  void advance(double s) {
    sim.loop.advanceSeconds(s);
    sim.settle();
  }

  sim::SimPlatform sim;
  ProcessID editor = 0;
  std::vector<std::string> printed;
  std::unique_ptr<AppModel> model;
};

TEST_F(AppModelTest, StartsTheControllerThenTheUpdater) {
  auto& app = make();
  EXPECT_FALSE(app.controller().hasStarted());
  EXPECT_EQ(sim.updater.starts(), 0);
  app.start();
  EXPECT_TRUE(app.controller().hasStarted());
  EXPECT_EQ(printed.size(), 2u) << "the two start-up lines";
  EXPECT_EQ(sim.updater.starts(), 1) << "the build's own feed and key start the updater";
}

TEST_F(AppModelTest, TheStatusLineSaysInTheUsersLanguageWhatTheDesktopCannotDraw) {
  sim.desktop.setCapabilities({false, BlurSupport::none});
  auto& app = make();
  app.start();
  // The status line is read only after the loop has turned, both times the capabilities change.
  advance(0.1);
  EXPECT_EQ(app.statusLine(),
            "Baggrundseffekt aktiv \u00b7 Levende glas kræver en compositor \u2013 viser et "
            "sløret stillbillede af skrivebordet");
  sim.desktop.setCapabilities({true, BlurSupport::confirmed});
  advance(0.1);
  EXPECT_EQ(app.statusLine(), "Baggrundseffekt aktiv");
}

TEST_F(AppModelTest, TheStatusLineSaysWhenTheDesktopCannotKeepStationaryMode) {
  PanelCapabilities noOrdering;
  noOrdering.ordersBelowWindows = false;
  sim.desktop.setCapabilities(noOrdering);
  sim.accessibility.setTrusted(true);
  auto& app = make();
  app.start();
  advance(0.1);
  EXPECT_EQ(app.statusLine(),
            "Kompatibilitetstilstand: levende udskæring af vinduet \u00b7 Stationær tilstand findes "
            "ikke på dette skrivebord");
  // Chosen by the user, compatibility mode needs no excuse.
  app.controller().setCompatibilityMode(true);
  advance(0.1);
  EXPECT_EQ(app.statusLine(), "Kompatibilitetstilstand: levende udskæring af vinduet");
}

TEST_F(AppModelTest, TheFeedbackNamesTheLockedApplicationInTheUsersLanguage) {
  auto& app = make();
  app.start();
  EXPECT_EQ(app.feedbackText(), "Ændringer gemmes automatisk.");
  app.controller().applySettings();
  EXPECT_EQ(app.feedbackText(), "Indstillingerne er gemt \u2013 fokus forbliver låst på Editor.");
}

TEST_F(AppModelTest, TheBackdropFollowsTheInterfaceModeAndTheDesktopsLook) {
  auto& app = make();
  app.start();
  advance(0.1);
  // The mist's red channel of the first live panel is the sample. The test expects 0.97 on a light
  // desktop and 0.09 on a dark one.
  const auto mist = [&] { return sim.desktop.livePanels().at(0).style->mist.color.red; };
  EXPECT_DOUBLE_EQ(mist(), 0.97) << "light desktop, automatic mode";
  sim.system.setEffectiveAppearance(AppearanceName::darkAqua);
  advance(0.01);
  EXPECT_DOUBLE_EQ(mist(), 0.09) << "the desktop turned dark";
  // A forced light mode overrides the dark desktop look set above.
  app.appearance().setMode(NimbraAppearanceMode::light);
  advance(0.01);
  EXPECT_DOUBLE_EQ(mist(), 0.97) << "the user forces light";
}

}  // namespace
}  // namespace nimbra
