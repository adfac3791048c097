/*
 * Checks that ModelBinding holds back the Qt signals for model changes until the next turn of Qt's
 * event loop. It sends one signal per property, in the order first announced, and sends none when
 * a value ends where it was last signalled. The fixture starts an AppModel on a simulated desktop
 * with one editor window in front and lets the simulated clock run. Only then does it build the
 * binding and record each signal: controller properties go into one vector, and language,
 * appearance and update signals go by name into another. Tests change the model directly or
 * through the binding, call nextTurn, and compare the records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"
#include "ui/ModelBinding.h"

namespace nimbra::ui {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// The program's model on the simulated desktop with the binding over it, and
// a record of every Qt signal the binding sends.
class ModelBindingTest : public ::testing::Test {
 protected:
  // The desktop is filled before the model starts, so the model's first look at it already finds
  // the editor in front.
  ModelBindingTest() {
    sim.desktop.addOwnApp();
    editor = sim.desktop.addApp("org.example.editor", "Editor");
    sim.desktop.addWindow(editor, "notes.txt", Rect{100, 100, 800, 600});
    sim.desktop.setFrontmost(editor);
    AppModelOptions options;
    // Discards the controller's printed and logged lines so test output holds only gtest's own.
    options.controller.printLine = [](const std::string&) {};
    options.controller.logLine = [](const std::string&) {};
    // A build whose update feed checks out, so that the updater starts.
    options.buildInfo.updateChannel = build::updateChannel;
    options.buildInfo.bundleIdentifier = build::identifier;
    options.buildInfo.feedAddress = defaultFeedAddress(build::updateHost);
    options.buildInfo.feedPublicKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
    model = std::make_unique<AppModel>(sim.platform(), std::move(options));
    model->start();
    // Half a simulated second with the model running, settled before the binding exists, so
    // changes made while starting never reach the records.
    advance(0.5);
    // The binding is built after start, so both records begin empty and hold only what a test
    // causes.
    binding = std::make_unique<ModelBinding>(*model);
    // Each connection uses the binding as its context object, so Qt drops it when the binding is
    // destroyed; the last test relies on this.
    QObject::connect(binding.get(), &ModelBinding::controllerChanged, binding.get(),
                     [this](ControllerProperty p) { controller.push_back(p); });
    QObject::connect(binding.get(), &ModelBinding::languageChanged, binding.get(),
                     [this] { others.push_back("language"); });
    QObject::connect(binding.get(), &ModelBinding::appearanceChanged, binding.get(),
                     [this] { others.push_back("appearance"); });
    QObject::connect(binding.get(), &ModelBinding::updatesChanged, binding.get(),
                     [this] { others.push_back("updates"); });
  }

  // Runs the simulated loop and its queued work but not Qt's loop, so the binding's signals stay
  // pending until nextTurn.
  void advance(double seconds) {
    sim.loop.advanceSeconds(seconds);
    sim.settle();
  }
  // What the binding signals on the next turn of Qt's loop.
  void nextTurn() { QCoreApplication::processEvents(); }
  // Shorthand for the model's controller, which most tests write to directly, bypassing the
  // binding.
  NimbraController& core() { return model->controller(); }

  sim::SimPlatform sim;
  ProcessID editor = 0;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<ModelBinding> binding;
  // Controller properties in the order the binding signalled them, duplicates kept, so a repeated
  // signal would show twice.
  std::vector<ControllerProperty> controller;
  // Names of the other signals, in arrival order, using the names given in the connections above.
  std::vector<std::string> others;
};

// dimOpacity is written three times and language twice within one turn, yet each must be signalled
// exactly once.
TEST_F(ModelBindingTest, ABurstInOneTurnIsOneSignalPerPropertyOnTheNextTurn) {
  core().setDimOpacity(0.3);
  core().setFrostStrength(0.5);
  core().setDimOpacity(0.4);
  core().setDimOpacity(0.5);
  model->language().setSelection(NimbraLanguage::danish);
  model->language().setSelection(NimbraLanguage::french);
  // Every write above ran synchronously, and still nothing has arrived before the loop turns.
  EXPECT_THAT(controller, IsEmpty()) << "nothing is signalled inside the turn";
  EXPECT_THAT(others, IsEmpty());

  nextTurn();
  // The first write also marks the preset customised; each property once,
  // in the order first announced.
  EXPECT_THAT(controller,
              ElementsAre(ControllerProperty::dimOpacity, ControllerProperty::presetCustomized,
                          ControllerProperty::frostStrength));
  EXPECT_THAT(others, ElementsAre("language"));

  // Clears both records so the next turn shows only what is still pending.
  controller.clear();
  others.clear();
  nextTurn();
  EXPECT_THAT(controller, IsEmpty()) << "told once, not again";
  EXPECT_THAT(others, IsEmpty());
}

TEST_F(ModelBindingTest, AValueBackWhereItWasIsNotSignalled) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // Starting values, captured so each case can put its property back where it was.
  const double dim = core().dimOpacity();
  const NimbraLanguage language = model->language().selection();
  const NimbraAppearanceMode mode = model->appearance().mode();
  const std::vector<Case> cases = {
      {"there and back in one turn",
       [&] {
         core().setDimOpacity(0.9);
         core().setDimOpacity(dim);
       }},
      {"assigned its current value", [&] { core().setTrackingMode(core().trackingMode()); }},
      {"the language chosen again", [&] { model->language().setSelection(language); }},
      {"the appearance there and back",
       [&] {
         // Picks whichever of dark or light differs from the current mode, so the first call
         // really changes it.
         model->appearance().setMode(mode == NimbraAppearanceMode::dark
                                         ? NimbraAppearanceMode::light
                                         : NimbraAppearanceMode::dark);
         model->appearance().setMode(mode);
       }},
  };
  // Each case starts from cleared records and gets its own turn, so one case's signals cannot hide
  // another's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller.clear();
    others.clear();
    c.change();
    nextTurn();
    // Only these two properties are checked, because a write may still mark the preset customised.
    EXPECT_THAT(controller, Not(Contains(ControllerProperty::dimOpacity)));
    EXPECT_THAT(controller, Not(Contains(ControllerProperty::trackingMode)));
    EXPECT_THAT(others, IsEmpty());
  }
}

// Each write made through the binding must still be signalled back, since other views of the same
// model must redraw.
TEST_F(ModelBindingTest, AWriteThroughTheBindingReachesEveryView) {
  struct Case {
    const char* name;
    std::function<void()> write;
    ControllerProperty property;
  };
  const std::vector<Case> cases = {
      {"dim", [&] { binding->setDimOpacity(0.61); }, ControllerProperty::dimOpacity},
      {"tint", [&] { binding->setTintHex("#336699"); }, ControllerProperty::tintHex},
      {"mode", [&] { binding->setBackdropMode(BackdropMode::hybrid); },
       ControllerProperty::backdropMode},
      {"switch", [&] { binding->setIsEnabled(false); }, ControllerProperty::isEnabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller.clear();
    c.write();
    nextTurn();
    // The panel and the settings window may both show it.
    EXPECT_THAT(controller, Contains(c.property));
  }
  // Checks the model too: a signal alone would not prove the setter wrote through.
  EXPECT_DOUBLE_EQ(core().dimOpacity(), 0.61) << "the writes reached the model";
  EXPECT_FALSE(core().isEnabled());

  // The binding's dim write has marked the preset customised, just as a direct controller write
  // does.
  EXPECT_TRUE(core().presetCustomized());
  // The same property changed by anyone else is signalled again.
  controller.clear();
  // A direct controller write after the binding's own write is signalled like any other.
  core().setDimOpacity(0.62);
  nextTurn();
  EXPECT_THAT(controller, ElementsAre(ControllerProperty::dimOpacity));

  // A new language or look re-renders every view, the writer's too.
  binding->setLanguage(NimbraLanguage::danish);
  // Both writes fall in one turn, and the signals arrive in the order they were made.
  binding->setAppearanceMode(NimbraAppearanceMode::dark);
  nextTurn();
  EXPECT_THAT(others, ElementsAre("language", "appearance"));
  EXPECT_EQ(model->language().selection(), NimbraLanguage::danish);
}

// One setter changes two properties: frostStrength, and presetCustomized going from false to true.
// Their order is not asserted.
TEST_F(ModelBindingTest, AWriteLeavesTheOtherPropertiesItChangesSignalled) {
  ASSERT_FALSE(core().presetCustomized());
  binding->setFrostStrength(0.2);
  nextTurn();
  EXPECT_THAT(controller, testing::UnorderedElementsAre(ControllerProperty::presetCustomized,
                                                        ControllerProperty::frostStrength));
}

// Ten steps of 0.2 simulated seconds, each followed by a Qt turn. The monitor must run more than
// five passes, and unchanged results must signal nothing.
TEST_F(ModelBindingTest, ASteadyMonitorPassSignalsNothing) {
  // Drops whatever the fixture's startup left pending before counting.
  nextTurn();
  controller.clear();
  const auto passes = core().passCount();
  for (int i = 0; i < 10; ++i) {
    advance(0.2);
    nextTurn();
  }
  ASSERT_GT(core().passCount(), passes + 5) << "the monitor kept running";
  EXPECT_THAT(controller, IsEmpty());
  EXPECT_THAT(others, IsEmpty());

  // A pass that does change something (an application started) is told.
  sim.desktop.addApp("org.example.mail", "Mail");
  advance(0.2);
  nextTurn();
  // Only the running-applications list changed, so it is the only property signalled.
  EXPECT_THAT(controller, ElementsAre(ControllerProperty::runningApps));
}

// Reports from the simulated updater are compared with the value last signalled, not with the
// previous report.
TEST_F(ModelBindingTest, TheUpdatersReportsAreCoalescedAndCompared) {
  ASSERT_TRUE(model->updates().isStarted());
  const bool before = model->updates().canCheckForUpdates();
  // Reports of !before, before and !before land in one turn and end different from the start, so
  // exactly one "updates" signal arrives.
  for (bool can : {!before, before, !before}) {
    sim.updater.setCanCheck(can);
    sim.settle();
  }
  nextTurn();
  EXPECT_THAT(others, ElementsAre("updates"));

  others.clear();
  // Reports of before and then !before end at !before, the value just signalled, so nothing is
  // sent.
  for (bool can : {before, !before}) {
    sim.updater.setCanCheck(can);
    sim.settle();
  }
  nextTurn();
  EXPECT_THAT(others, IsEmpty()) << "back where it was when last signalled";
}

// A change pending when the binding is destroyed, and a change made after it, must both arrive
// nowhere.
TEST_F(ModelBindingTest, ABindingThatGoesFirstLeavesNothingPending) {
  core().setDimOpacity(0.3);
  binding.reset();
  core().setDimOpacity(0.4);
  nextTurn();
  EXPECT_THAT(controller, IsEmpty());
}

}  // namespace
}  // namespace nimbra::ui
