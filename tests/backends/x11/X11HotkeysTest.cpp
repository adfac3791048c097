#include <gtest/gtest.h>

#include "X11TestBase.h"
#include "backends/x11/X11Hotkeys.h"

namespace nimbra::x11 {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kShortcut = kControl | kOption | kCommand;

class X11HotkeysTest : public X11TestBase {
 protected:
  void SetUp() override {
    startSession();
    if (!conn) return;
    hotkeys = std::make_unique<X11Hotkeys>(*conn);
    handler = hotkeys->installHandler([this] { ++presses; }).value_or(0);
  }

  // Another program's connection, grabbing F with Control+Alt+Super
  // (Mod4 in Xvfb's keymap) plus `extra`; true when it got the grab.
  bool otherClientGrabs(std::uint16_t extra) {
    if (!other) other = std::move(*X11Connection::open(session->display().c_str()));
    const std::uint16_t mask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | extra;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other->raw());
    XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, 0x66));
    xcb_key_symbols_free(symbols);
    auto cookie = xcb_grab_key_checked(other->raw(), 1, other->root(), mask, codes.get()[0],
                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(other->raw(), cookie));
    return !error;
  }

  bool press(const std::string& keys) { return tool({"xdotool", "key", keys}) == 0; }

  std::unique_ptr<X11Hotkeys> hotkeys;
  std::unique_ptr<X11Connection> other;
  HandlerRef handler = 0;
  int presses = 0;
};

TEST_F(X11HotkeysTest, TheShortcutIsDeliveredOncePerPressAndOnlyWithAllModifiers) {
  ASSERT_TRUE(hotkeys->registerHotkey(Key::f, kShortcut));
  auto w = window({"--title", "focused elsewhere"});
  ASSERT_TRUE(press("ctrl+alt+super+f"));
  EXPECT_TRUE(runUntil([&] { return presses == 1; }));
  // Without Super, with Shift added, and with CapsLock on (which must not
  // hide the shortcut).
  ASSERT_TRUE(press("ctrl+alt+f"));
  ASSERT_TRUE(press("ctrl+alt+super+shift+f"));
  ASSERT_TRUE(press("Caps_Lock"));
  ASSERT_TRUE(press("ctrl+alt+super+f"));
  EXPECT_TRUE(runUntil([&] { return presses == 2; }));
  loop.runFor(100ms);
  EXPECT_EQ(presses, 2);
}

TEST_F(X11HotkeysTest, SuperMovedToAnotherModifierIsFollowed) {
  ASSERT_TRUE(hotkeys->registerHotkey(Key::f, kShortcut));
  // Super is not always Mod4: the keyboard map changes under the grab.
  ASSERT_EQ(tool({"xmodmap", "-e", "remove mod4 = Super_L", "-e", "add mod3 = Super_L"}), 0);
  loop.runFor(100ms);
  ASSERT_TRUE(press("ctrl+alt+super+f"));
  EXPECT_TRUE(runUntil([&] { return presses == 1; }));
}

TEST_F(X11HotkeysTest, NoHandlerOrNoRegistrationMeansNoCall) {
  auto ref = hotkeys->registerHotkey(Key::f, kShortcut);
  ASSERT_TRUE(ref);
  hotkeys->removeHandler(handler);
  ASSERT_TRUE(press("ctrl+alt+super+f"));
  loop.runFor(150ms);
  EXPECT_EQ(presses, 0);
  hotkeys->installHandler([this] { ++presses; });
  hotkeys->unregisterHotkey(*ref);
  // Released: another program can take the combination now.
  EXPECT_TRUE(otherClientGrabs(0));
}

TEST_F(X11HotkeysTest, ACombinationHeldElsewhereFailsWithAStatusAndLeavesNoGrabBehind) {
  // The other program holds only the NumLock variant: ours fails part-way.
  ASSERT_TRUE(otherClientGrabs(XCB_MOD_MASK_2));
  auto ref = hotkeys->registerHotkey(Key::f, kShortcut);
  ASSERT_FALSE(ref);
  EXPECT_EQ(ref.error(), XCB_ACCESS);
  // The variants that were granted before the refusal were given back.
  EXPECT_TRUE(otherClientGrabs(0));
  EXPECT_TRUE(otherClientGrabs(XCB_MOD_MASK_LOCK));
}

}  // namespace
}  // namespace nimbra::x11
