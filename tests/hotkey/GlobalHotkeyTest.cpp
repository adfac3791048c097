/*
 * Tests GlobalHotkey against a simulated hotkey service and a simulated main loop. Any service
 * setup, such as taking the combination or failing the handler install, happens before make()
 * builds the hotkey. The hotkey's toggle callback counts presses, and its log callback collects
 * lines. The tests check matching of the exact Control+Option+Command+F combination, deferral of
 * the toggle to the main loop, single registration, failure reporting, and unregistration when the
 * hotkey is destroyed.
 */
#include "hotkey/GlobalHotkey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sim/SimMainLoop.h"
#include "backends/sim/SimServices.h"

namespace nimbra {
namespace {

class GlobalHotkeyTest : public ::testing::Test {
 protected:
  sim::SimMainLoop loop;
  sim::SimHotkeys service;
  int toggles = 0;
  std::vector<std::string> log;
  // Held in an optional so each test builds it after configuring the service and can destroy it
  // with reset().
  std::optional<GlobalHotkey> hotkey;

  void make() {
    hotkey.emplace(service, loop, [this] { ++toggles; },
                   [this](const std::string& line) { log.push_back(line); });
  }
};

TEST_F(GlobalHotkeyTest, PressOfTheExactCombinationTogglesOnTheMainThread) {
  make();
  ASSERT_TRUE(hotkey->registerShortcut());
  EXPECT_TRUE(service.press(Key::f, kControl | kOption | kCommand));
  // The press is accepted at once, but the toggle runs only when the loop runs its pending work.
  EXPECT_EQ(toggles, 0) << "the handler only posts";
  loop.runPending();
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(service.press(Key::f, kControl | kCommand));
  // One modifier fewer or one extra means no match and no toggle.
  EXPECT_FALSE(service.press(Key::f, kControl | kOption | kCommand | kShift));
  loop.runPending();
  EXPECT_EQ(toggles, 1);
}

TEST_F(GlobalHotkeyTest, RegistersOnce) {
  make();
  ASSERT_TRUE(hotkey->registerShortcut());
  ASSERT_TRUE(hotkey->registerShortcut());
  // A second registerShortcut succeeds without registering again or adding a handler.
  EXPECT_EQ(service.registerCalls(), 1);
  EXPECT_EQ(service.handlerCount(), 1u);
}

TEST_F(GlobalHotkeyTest, TakenCombinationFailsAndLogsOnce) {
  service.takeByAnotherProgram(Key::f, kControl | kOption | kCommand);
  make();
  EXPECT_FALSE(hotkey->registerShortcut());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "[NIMBRA] Shortcut could not be registered: -9878");
  // A refused registration leaves no handler installed.
  EXPECT_EQ(service.handlerCount(), 0u);
}

TEST_F(GlobalHotkeyTest, ARefusalOnADesktopWithAConfigurationSaysWhatToBindThere) {
  service.takeByAnotherProgram(Key::f, kControl | kOption | kCommand);
  // When the service offers a configuration hint, the hint is appended to the single log line.
  service.setConfigurationHint("bindsym Ctrl+Alt+Mod4+f exec brisval-nimbra --toggle");
  make();
  EXPECT_FALSE(hotkey->registerShortcut());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "[NIMBRA] Shortcut could not be registered: -9878. Bind it in the desktop's "
            "configuration instead: bindsym Ctrl+Alt+Mod4+f exec brisval-nimbra --toggle");
}

TEST_F(GlobalHotkeyTest, HandlerFailureUndoesTheRegistrationSilently) {
  // Registration succeeds but the handler install fails, so the registration is undone and nothing
  // is logged.
  service.failHandlerInstall(-50);
  make();
  EXPECT_FALSE(hotkey->registerShortcut());
  EXPECT_EQ(service.registeredCount(), 0u);
  EXPECT_EQ(service.handlerCount(), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(GlobalHotkeyTest, ReleaseUnregistersBoth) {
  make();
  ASSERT_TRUE(hotkey->registerShortcut());
  hotkey.reset();
  EXPECT_EQ(service.registeredCount(), 0u);
  EXPECT_EQ(service.handlerCount(), 0u);
}

}  // namespace
}  // namespace nimbra
