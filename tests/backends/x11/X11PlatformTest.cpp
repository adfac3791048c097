/*
 * Opens an X11Platform against a fresh X session and checks its services together. Window
 * ordering, accessibility and the workspace must agree on the same window numbers and process ids.
 * After the server is killed, the loss must be reported through onLost, and every service must
 * then answer empty or false.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "X11TestBase.h"
#include "backends/x11/X11Platform.h"

namespace nimbra::x11 {
namespace {

using namespace std::chrono_literals;

class X11PlatformTest : public X11TestBase {
 protected:
  void SetUp() override {
    auto s = testing::XSession::start();
    ASSERT_TRUE(s) << s.error();
    session = std::move(*s);
    // An unset NIMBRA_RESOURCES is passed on as an empty string rather than a null pointer.
    const char* resources = std::getenv("NIMBRA_RESOURCES");
    auto p = X11Platform::open(
        loop, {session->display().c_str(), resources ? resources : "", "/bin/true"});
    ASSERT_TRUE(p) << p.error();
    x11 = std::move(*p);
  }

  std::unique_ptr<X11Platform> x11;
};

TEST_F(X11PlatformTest, TheServicesSeeOneAnotherThroughOneIdSpace) {
  auto w = window({"--class", "editor", "--title", "notes"});
  auto panel = x11->panels->createPanel(PanelSpec{x11->windows->screens().front().frame, "panel"});
  panel->orderBelow(w.window);
  // Front to back, the list must begin with the test window and then the panel. Both numbers are
  // compared as RawValue of a double, the form the window list records them in.
  EXPECT_TRUE(runUntil([&] {
    const auto list = x11->windows->onScreenWindows();
    return list.size() >= 2 && list[0].number == RawValue(double(w.window)) &&
           list[1].number == RawValue(double(panel->windowNumber()));
  }));
  const auto focused = x11->accessibility->attribute(
      x11->accessibility->applicationElement(w.pid()), AXAttribute::focusedWindow);
  ASSERT_TRUE(focused);
  // The application's focused-window attribute must name the same element that windowElement
  // builds for that window.
  EXPECT_EQ(std::get<AXElement>(*focused).ref, x11->accessibility->windowElement(w.window));
  EXPECT_TRUE(runUntil([&] {
    auto front = x11->workspace->frontmostApplication();
    return front && front->pid == w.pid();
  }));
}

TEST_F(X11PlatformTest, ALostServerIsReportedOnceAndEveryServiceFailsQuietly) {
  auto w = window({"--title", "doomed"});
  auto panel = x11->panels->createPanel(PanelSpec{Rect{0, 0, 1280, 800}, "panel"});
  panel->orderFront();
  ASSERT_TRUE(x11->hotkeys->registerHotkey(Key::f, kControl | kOption | kCommand));
  int lost = 0;
  x11->onLost([&] { ++lost; });

  session->killServer();
  EXPECT_TRUE(runUntil([&] { return lost > 0; }));
  EXPECT_TRUE(x11->windows->onScreenWindows().empty());
  EXPECT_TRUE(x11->workspace->runningApplications().empty());
  EXPECT_FALSE(x11->workspace->activate(w.pid(), std::nullopt));
  EXPECT_FALSE(x11->hotkeys->registerHotkey(Key::f, kControl));
  EXPECT_FALSE(x11->accessibility->attribute(x11->accessibility->applicationElement(getpid()),
                                             AXAttribute::windows));
  // The panel is still hidden and dropped after the loss, and the loop runs again, yet lost must
  // stay at 1: later calls never report a second loss.
  panel->orderOut();
  panel.reset();
  loop.runFor(100ms);
  EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace nimbra::x11
