/*
 * Tests the window-server backend on a private X session: the order and fields of its on-screen
 * list, layers, minimised windows, windows destroyed or a server stopped in the middle of a read,
 * the kept list that is refreshed only on change, and screen geometry. The fixture builds an
 * X11WindowServer over the base's connection once the session is up. Its helpers turn the list
 * into window numbers or look up one record. The subclasses at the end change only the session
 * options: a server without the X-Resource extension, and a wider screen split into two monitors.
 */
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

#include "X11TestBase.h"
#include "backends/x11/X11WindowServer.h"
#include "tracking/RawFields.h"

namespace nimbra::x11 {
namespace {

using ::testing::ElementsAre;

// Empty when the record's number is not a readable integer.
std::optional<WindowNumber> numberOf(const RawWindowRecord& r) {
  return RawFields::integer<WindowNumber>(r.number);
}

class X11WindowServerTest : public X11TestBase {
 protected:
  // ASSERT in startSession only returns from that helper, so SetUp goes on even after a failed
  // start; start therefore builds the server only when a connection exists.
  void SetUp() override { start({}); }

  void start(testing::SessionOptions options) {
    startSession(std::move(options));
    if (conn) server = std::make_unique<X11WindowServer>(*conn);
  }

  // A record without a readable number becomes -1 rather than being dropped, so the positions of
  // the other windows stay the same.
  std::vector<WindowNumber> numbers() {
    std::vector<WindowNumber> out;
    for (const auto& r : server->onScreenWindows()) out.push_back(numberOf(r).value_or(-1));
    return out;
  }

  // The list is kept in `records` so the returned pointer stays valid after the call; the next
  // call to record replaces the list and invalidates any earlier pointer.
  const RawWindowRecord* record(xcb_window_t w) {
    records = server->onScreenWindows();
    for (const auto& r : records) {
      if (numberOf(r) == WindowNumber{w}) return &r;
    }
    return nullptr;
  }

  // An override-redirect window of the program's own connection, as a panel.
  xcb_window_t ownPanel() {
    const xcb_window_t w = xcb_generate_id(conn->raw());
    // The one value goes with XCB_CW_OVERRIDE_REDIRECT and turns it on, so the window manager does
    // not frame or restack the panel.
    const std::uint32_t values[] = {1};
    xcb_create_window(conn->raw(), XCB_COPY_FROM_PARENT, w, conn->root(), 0, 0, 1280, 800, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(conn->raw(), w);
    // The server handles requests in order, so a reply to this round trip means the create and map
    // are done before the test reads the list.
    conn->await<xcb_get_input_focus_reply_t>(xcb_get_input_focus(conn->raw()).sequence);
    return w;
  }

  std::unique_ptr<X11WindowServer> server;
  std::vector<RawWindowRecord> records;
};

TEST_F(X11WindowServerTest, ListsClientsFrontToBackWithOwnPanelsAndFollowsRestacking) {
  auto a = window({"--title", "A"});
  auto b = window({"--title", "B"});
  const xcb_window_t panel = ownPanel();
  // Front to back: the panel, mapped last and unmanaged, lies above both clients, and B, made
  // after A, lies above A.
  EXPECT_THAT(numbers(), ElementsAre(panel, b.window, a.window));

  ASSERT_EQ(tool({"xdotool", "windowraise", std::to_string(a.window)}), 0);
  // Raising A puts it right under the panel, which stays on top; the window manager acts
  // asynchronously, hence runUntil.
  EXPECT_TRUE(runUntil([&] { return numbers().at(1) == a.window; }))
      << ::testing::PrintToString(numbers());

  const auto* own = record(panel);
  ASSERT_NE(own, nullptr);
  // The panel belongs to this test process and gets the normal layer, 0.
  EXPECT_EQ(RawFields::integer<ProcessID>(own->ownerPID), getpid());
  EXPECT_EQ(RawFields::integer<int>(own->layer), 0);
}

TEST_F(X11WindowServerTest, RecordFieldsComeFromTheClientWindow) {
  auto utf8 = window({"--title", "Grüße ✓", "--geometry", "500x300+10+10", "--pid", "4242"});
  auto latin1 = window({"--latin1-title", "\xe9t\xe9", "--no-pid"});
  auto faint = window({"--title", "faint", "--opacity", "0.5"});

  const auto* r = record(utf8.window);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RawFields::text(r->name), "Grüße ✓");
  // The connection's own process wins over what the window claims.
  EXPECT_EQ(RawFields::integer<ProcessID>(r->ownerPID), utf8.pid());
  // A window that sets no opacity has no alpha value at all rather than 1.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r->alpha));
  ASSERT_TRUE(r->bounds);
  // The frame: at least the client's size, decorations added.
  EXPECT_GE(RawFields::number(r->bounds->width).value_or(0), 500);
  EXPECT_GT(RawFields::number(r->bounds->height).value_or(0), 300);

  r = record(latin1.window);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RawFields::text(r->name), "été");
  EXPECT_EQ(RawFields::integer<ProcessID>(r->ownerPID), latin1.pid());

  r = record(faint.window);
  ASSERT_NE(r, nullptr);
  // An opacity of 0.5 set on the client window appears as the record's alpha.
  EXPECT_NEAR(RawFields::number(r->alpha).value_or(-1), 0.5, 1e-6);
}

// A title costs no more than its cap: a 1 MiB one is read up to 4 KiB, and a
// character the cap cuts is left out rather than shown broken.
TEST_F(X11WindowServerTest, ALongTitleIsReadUpToItsCapAndCutBetweenCharacters) {
  auto huge = window({"--title", "huge", "--title-bytes", "1048576"});
  // The title is "a" and 3000 two-byte é, 6001 bytes: é starts at each odd byte, so the 4096th
  // byte (index 4095) begins an é that the cap would split, and only the first 4095 bytes, "a" and
  // 2047 é, remain.
  std::string accents = "a";
  for (int i = 0; i < 3000; ++i) accents += "\u00e9";
  auto cut = window({"--title", accents});

  const auto* r = record(huge.window);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RawFields::text(r->name).value_or("").size(), 4096u);
  r = record(cut.window);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RawFields::text(r->name), accents.substr(0, 4095)) << "no half of an é at the end";
}

TEST_F(X11WindowServerTest, LayersFollowKindAndStateAndTheDesktopIsLeftOut) {
  struct Case {
    std::vector<std::string> args;
    // The desktop window is the only case that expects no record; the constants for the other
    // layers are the backend's own.
    std::optional<int> layer;  // none: not listed
  };
  const std::vector<Case> cases = {
      {{"--type", "normal"}, 0},
      {{"--state", "above"}, kFloatingLayer},
      {{"--state", "below"}, -1},
      {{"--type", "dock", "--geometry", "1280x30+0+0"}, kDockLayer},
      {{"--type", "notification"}, kNotificationLayer},
      {{"--type", "desktop", "--geometry", "1280x800+0+0"}, std::nullopt},
  };
  std::vector<testing::TestWindow> windows;
  // Every window is created before any check, so each lookup reads a list that holds all six.
  for (const auto& c : cases) windows.push_back(window(c.args));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(cases[i].args));
    const auto* r = record(windows[i].window);
    if (!cases[i].layer) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(RawFields::integer<int>(r->layer), cases[i].layer);
  }
}

TEST_F(X11WindowServerTest, MinimisedWindowsLeaveTheListButNotTheFullRead) {
  auto w = window({"--title", "small"});
  ASSERT_EQ(tool({"xdotool", "windowminimize", std::to_string(w.window)}), 0);
  // Minimising goes through the window manager, so the test waits for the window to leave the
  // on-screen list.
  EXPECT_TRUE(runUntil([&] { return record(w.window) == nullptr; }));
  // windows() is the full read: the minimised window is still there and managed, yet not on
  // screen.
  const auto all = server->windows();
  ASSERT_TRUE(all);
  const auto it = std::ranges::find(*all, xcb_window_t{w.window}, &X11Window::number);
  ASSERT_NE(it, all->end());
  EXPECT_TRUE(it->managed);
  EXPECT_FALSE(it->onScreen());
}

TEST_F(X11WindowServerTest, AWindowThatVanishesDuringTheReadIsSkipped) {
  auto stays = window({"--title", "stays"});
  auto goes = window({"--title", "goes"});
  // The hook runs after the tree has been read and before the windows themselves are; destroying
  // "goes" there and waiting for a round trip makes its later requests fail.
  numbers();  // the frame-to-client cache holds both now
  server->setAfterTreeReadForTesting([&] {
    xcb_destroy_window(conn->raw(), goes.window);
    conn->await<xcb_get_input_focus_reply_t>(xcb_get_input_focus(conn->raw()).sequence);
  });
  const auto list = numbers();
  server->setAfterTreeReadForTesting(nullptr);
  // One window that fails during the read is left out; the rest of the list still comes back.
  EXPECT_THAT(list, ::testing::Contains(WindowNumber{stays.window}));
  EXPECT_THAT(list, ::testing::Not(::testing::Contains(WindowNumber{goes.window})));
}

TEST_F(X11WindowServerTest, ADockAtTheTopLeavesTheRestAsTheVisibleFrame) {
  int changes = 0;
  server->onScreensChanged([&] { ++changes; });
  // Before any dock, the visible frame is the whole screen.
  EXPECT_EQ(server->screens().front().visibleFrame, (Rect{0, 0, 1280, 800}));
  auto dock = window({"--type", "dock", "--geometry", "1280x40+0+0", "--strut-top", "40"});
  EXPECT_TRUE(runUntil([&] { return changes > 0; }));
  const auto screens = server->screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 800}));
  // Screen space grows upwards: the strip at the top comes off the height.
  EXPECT_EQ(screens[0].visibleFrame, (Rect{0, 0, 1280, 760}));
}

TEST_F(X11WindowServerTest, AServerThatStopsMidReadHoldsTheReadForOneTimeOut) {
  std::vector<testing::TestWindow> windows;
  for (int i = 0; i < 3; ++i) windows.push_back(window({}));
  numbers();
  // Stopping the server after the tree read leaves every per-window reply outstanding.
  server->setAfterTreeReadForTesting([&] { kill(session->serverPid(), SIGSTOP); });
  const auto start = std::chrono::steady_clock::now();
  // The read gets one shared deadline of 300 ms and fails when it passes.
  const auto read = server->windows(std::chrono::milliseconds(300));
  const auto waited = std::chrono::steady_clock::now() - start;
  server->setAfterTreeReadForTesting(nullptr);
  // The hook is cleared before the server resumes so the next read below runs unhindered; a
  // non-empty list then shows the connection survived the failed read.
  kill(session->serverPid(), SIGCONT);
  EXPECT_FALSE(read);
  // Dozens of replies were outstanding; each did not get a time-out of its own.
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_FALSE(numbers().empty());
}

// Requests the program's connection sent while `read` ran.
std::uint64_t requestsDuring(xcb_connection_t* c, const std::function<void()>& read) {
  // The sequence numbers of two bracketing requests count what was sent between them: before 10
  // and after 11 give 0; one request in between gives after 12 and 1.
  const auto before = xcb_get_input_focus(c).sequence;
  read();
  const auto after = xcb_get_input_focus(c).sequence;
  // Both bracketing replies are discarded so they do not queue up on the connection.
  xcb_discard_reply(c, before);
  xcb_discard_reply(c, after);
  return after - before - 1;
}

TEST_F(X11WindowServerTest, TheListIsKeptUntilTheServerAnnouncesAChange) {
  auto editor = window({"--title", "draft", "--geometry", "300x200+50+50"});
  int announced = 0;
  server->onWindowsChanged([&] { ++announced; });
  // The window manager is done with the new window once a while passes
  // without a word from the server.
  ASSERT_TRUE(runUntil([&] {
    // Each check runs the loop for 300 ms and holds only when no announcement arrived during it.
    const int before = announced;
    loop.runFor(std::chrono::milliseconds(300));
    return announced == before;
  }));
  // The first read fills the kept list; the second, measured, must send nothing.
  numbers();
  EXPECT_EQ(requestsDuring(conn->raw(), [&] { numbers(); }), 0u)
      << "an unchanged desktop is not read again";

  // The program's own changes are seen too (they are not announced, but
  // the window manager may answer them with its own).
  const xcb_window_t panel = ownPanel();
  // An override-redirect window of the program's own connection must reach the front of the list
  // without being announced.
  EXPECT_TRUE(runUntil([&] { return numbers().front() == panel; }));

  const std::string id = std::to_string(editor.window);
  auto frameX = [&] {
    for (const auto& w : server->windows().value_or(std::vector<X11Window>{})) {
      if (w.number == editor.window) return w.frameRect.x;
    }
    // -1 when the window is missing or the read fails, which never equals 400.
    return -1.0;
  };
  struct Step {
    std::vector<std::string> command;
    std::function<bool()> shows;
  };
  const std::vector<Step> steps = {
      {{"xdotool", "set_window", "--name", "final", id},
       [&] {
         const auto* r = record(editor.window);
         return r && RawFields::text(r->name) == "final";
       }},
      {{"xdotool", "windowmove", id, "400", "300"}, [&] { return frameX() == 400; }},
      {{"xdotool", "windowminimize", id},
       [&] { return !::testing::Value(numbers(), ::testing::Contains(editor.window)); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::PrintToString(step.command));
    // Each step counts its own announcements, so one step's announcements cannot satisfy the next.
    announced = 0;
    ASSERT_EQ(tool(step.command), 0);
    EXPECT_TRUE(runUntil(step.shows));
    EXPECT_GT(announced, 0);
  }
  // A change the server did not announce cannot outlive the kept list.
  EXPECT_TRUE(runUntil([&] { return requestsDuring(conn->raw(), [&] { numbers(); }) > 0; },
                       X11WindowServer::kListMaxAge * 3));
}

class X11WindowServerWithoutXResTest : public X11WindowServerTest {
 protected:
  // The server is started with the X-Resource extension disabled, so the connection-owner lookup
  // is not available.
  void SetUp() override { start({.serverArgs = {"-extension", "X-Resource"}}); }
};

TEST_F(X11WindowServerWithoutXResTest, TheOwnerFallsBackToTheWindowsClaim) {
  auto claims = window({"--pid", "4242"});
  auto silent = window({"--no-pid"});
  const auto* r = record(claims.window);
  ASSERT_NE(r, nullptr);
  // The window's claimed PID is used as it stands; a window without a claim has no owner at all.
  EXPECT_EQ(RawFields::integer<ProcessID>(r->ownerPID), 4242);
  r = record(silent.window);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r->ownerPID));
}

class X11ScreensTest : public X11WindowServerTest {
 protected:
  // One 2560x1024 screen, later split into two monitors with xrandr.
  void SetUp() override { start({.screen = "2560x1024x24"}); }
};

TEST_F(X11ScreensTest, TwoMonitorsArePrimaryFirstInScreenSpaceAndAnnounced) {
  int changes = 0;
  server->onScreensChanged([&] { ++changes; });
  ASSERT_EQ(server->screens().size(), 1u);
  // A tall primary monitor on the right, a short one on the left whose top
  // lines up with the primary's.
  ASSERT_EQ(tool({"xrandr", "--setmonitor", "right", "1280/300x1024/200+1280+0", "screen"}), 0);
  ASSERT_EQ(tool({"xrandr", "--setmonitor", "left", "1280/300x800/200+0+0", "none"}), 0);
  ASSERT_EQ(tool({"xrandr", "--output", "screen", "--primary"}), 0);
  EXPECT_TRUE(runUntil([&] { return server->screens().size() == 2; }));
  EXPECT_GE(changes, 1);
  const auto screens = server->screens();
  ASSERT_EQ(screens.size(), 2u);
  // The primary gets the origin in screen space.
  EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 1024}));
  // Left of the primary; its bottom edge is 224 above the primary's.
  EXPECT_EQ(screens[1].frame, (Rect{-1280, 224, 1280, 800}));
  // primaryMonitor reports X coordinates, so the primary keeps its x of 1280 and top of 0.
  EXPECT_EQ(server->primaryMonitor(), (Rect{1280, 0, 1280, 1024}));
}

}  // namespace
}  // namespace nimbra::x11
