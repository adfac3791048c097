// The shortcut as a run-time binding, against a stand-in compositor that
// notes the commands and answers them as told.

#include <gtest/gtest.h>

#include <mutex>

#include "backends/sway/StandIn.h"
#include "backends/sway/SwayHotkeys.h"

namespace nimbra::sway {
namespace {

class SwayHotkeysTest : public ::testing::Test {
 protected:
  // Every command answered with `reply`.
  void start(std::string reply = R"([{"success": true}])") {
    stand_ = std::make_unique<StandIn>(std::vector<StandIn::Serve>{
        [this, reply](int fd, MessageDecoder& in) {
          while (auto m = StandIn::receive(fd, in)) {
            {
              std::lock_guard lock(mutex_);
              commands_.push_back(m->payload);
            }
            StandIn::send(fd, m->type, reply);
          }
        }});
    auto ipc = SwayIpc::open(stand_->path());
    ASSERT_TRUE(ipc);
    ipc_ = std::move(*ipc);
  }
  void TearDown() override {
    ipc_.reset();
    stand_.reset();
  }
  std::vector<std::string> commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

  std::mutex mutex_;
  std::vector<std::string> commands_;
  std::unique_ptr<StandIn> stand_;
  std::unique_ptr<SwayIpc> ipc_;
};

// In the expected commands, kControl, kOption and kCommand appear as Ctrl, Alt and Mod4.
constexpr unsigned kShortcut = kControl | kOption | kCommand;

// Registering binds once. A workspace reload event binds again, and a focus event sends nothing.
// Destroying the SwayHotkeys at the end of the block unbinds.
TEST_F(SwayHotkeysTest, BindsAtStartRebindsAfterAReloadUnbindsAtTheEnd) {
  start();
  {
    SwayHotkeys hotkeys(*ipc_, "brisval-nimbra");
    const auto ref = hotkeys.registerHotkey(Key::f, kShortcut);
    ASSERT_TRUE(ref);
    hotkeys.handleEvent(Message{event::workspace, R"({"change":"reload"})"});
    hotkeys.handleEvent(Message{event::workspace, R"({"change":"focus"})"});
  }
  EXPECT_EQ(commands(), (std::vector<std::string>{
                            "bindsym --no-repeat Ctrl+Alt+Mod4+f nop brisval-nimbra",
                            "bindsym --no-repeat Ctrl+Alt+Mod4+f nop brisval-nimbra",
                            "unbindsym --no-repeat Ctrl+Alt+Mod4+f",
                        }));
}

// Only a binding event whose command is "nop" plus the name given to SwayHotkeys calls handlers.
// Other commands, events without a binding, malformed JSON, and the right payload under another
// event type are all ignored. After removeHandler, even the right event calls nothing.
TEST_F(SwayHotkeysTest, OnlyOurNopBindingCallsTheHandlers) {
  start();
  SwayHotkeys hotkeys(*ipc_, "brisval-nimbra");
  int presses = 0;
  const auto handler = hotkeys.installHandler([&] { ++presses; });
  ASSERT_TRUE(handler);
  const char* ours = R"({"change":"run","binding":{"command":"nop brisval-nimbra","symbol":"f"}})";
  for (const char* other : {
           R"({"change":"run","binding":{"command":"nop something-else"}})",
           R"({"change":"run","binding":{"command":"exec foot"}})",
           R"({"change":"run"})",
           "[",
       }) {
    hotkeys.handleEvent(Message{event::binding, other});
  }
  hotkeys.handleEvent(Message{event::window, ours});  // not a binding event
  EXPECT_EQ(presses, 0);
  hotkeys.handleEvent(Message{event::binding, ours});
  EXPECT_EQ(presses, 1);
  hotkeys.removeHandler(*handler);
  hotkeys.handleEvent(Message{event::binding, ours});
  EXPECT_EQ(presses, 1);
}

// A reply with success false gives kHotkeyRefused. Registering with no modifiers gives
// kHotkeyUnsupported. configurationHint builds an exec line with --toggle for the same keys.
TEST_F(SwayHotkeysTest, ARefusedBindingFailsAndOffersTheConfigLine) {
  start(R"([{"success": false, "error": "Unknown key 'f'"}])");
  SwayHotkeys hotkeys(*ipc_, "brisval-nimbra");
  const auto ref = hotkeys.registerHotkey(Key::f, kShortcut);
  ASSERT_FALSE(ref);
  EXPECT_EQ(ref.error(), kHotkeyRefused);
  EXPECT_EQ(hotkeys.registerHotkey(Key::f, 0).error(), kHotkeyUnsupported);
  EXPECT_EQ(hotkeys.configurationHint(Key::f, kShortcut),
            "bindsym Ctrl+Alt+Mod4+f exec brisval-nimbra --toggle");
}

TEST_F(SwayHotkeysTest, AGoneCompositorIsNoServer) {
  StandIn gone({[](int fd, MessageDecoder& in) { StandIn::receive(fd, in); }});
  auto ipc = SwayIpc::open(gone.path());
  ASSERT_TRUE(ipc);
  {
    SwayHotkeys hotkeys(**ipc, "brisval-nimbra");
    const auto ref = hotkeys.registerHotkey(Key::f, kShortcut);
    ASSERT_FALSE(ref);
    EXPECT_EQ(ref.error(), kHotkeyNoServer);
  }
  // The client side is closed before gone's destructor joins its thread.
  ipc->reset();
}

}  // namespace
}  // namespace nimbra::sway
