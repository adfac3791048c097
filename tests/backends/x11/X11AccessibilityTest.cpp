/*
 * Drives X11Accessibility against a live X session from X11TestBase. It checks that window and
 * application elements report position, size, title, minimized state, window lists and focus in
 * agreement with X11WindowServer and X11Workspace. It also checks that gone or stopped targets
 * come back as error values, and that a second thread can read while the main loop dispatches.
 * SetUp builds the window server, then the workspace over it, then the accessibility object over
 * both, each taking references to what came before. Cases create clients through the base's window
 * helper and poll with runUntil wherever the server changes state asynchronously.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "X11TestBase.h"
#include "backends/x11/X11Accessibility.h"

namespace nimbra::x11 {
namespace {

using namespace std::chrono_literals;

// The value of a read when it is of kind T.
template <typename T>
std::optional<T> as(const std::expected<AXValue, AXError>& v) {
  // Both a failed read and a read holding another alternative give an empty optional, so comparing
  // against an expected value fails either way.
  if (!v) return std::nullopt;
  if (const T* t = std::get_if<T>(&*v)) return *t;
  return std::nullopt;
}

class X11AccessibilityTest : public X11TestBase {
 protected:
  void SetUp() override {
    startSession();
    // Without a connection nothing else can be built, so the three members are left null.
    if (!conn) return;
    windows = std::make_unique<X11WindowServer>(*conn);
    workspace = std::make_unique<X11Workspace>(*conn, *windows, loop, DesktopApplications({}, "C"));
    ax = std::make_unique<X11Accessibility>(*conn, *windows, *workspace);
  }

  // The value counts only if it is a geometry whose type tag matches the attribute: the point type
  // for position, the size type otherwise. A mismatch gives nullopt, so the comparison in the test
  // fails.
  std::optional<Point> geometry(ElementRef e, AXAttribute a) {
    auto v = ax->attribute(e, a);
    if (!v) return std::nullopt;
    const auto* g = std::get_if<AXGeometryValue>(&*v);
    if (!g || g->type != (a == AXAttribute::position ? kAXPointType : kAXSizeType))
      return std::nullopt;
    return g->value;
  }

  // A failed window listing is treated as empty. A miss records a failure but still returns a
  // default window, so the case can go on and report the rest.
  X11Window listed(xcb_window_t w) {
    for (const auto& x : windows->windows().value_or(std::vector<X11Window>{})) {
      if (x.number == w) return x;
    }
    ADD_FAILURE() << "window not listed";
    return {};
  }

  std::unique_ptr<X11WindowServer> windows;
  std::unique_ptr<X11Workspace> workspace;
  std::unique_ptr<X11Accessibility> ax;
};

TEST_F(X11AccessibilityTest, WindowFramesAgreeWithTheWindowList) {
  auto w = window({"--title", "Grüße", "--geometry", "400x300+100+80"});
  const ElementRef e = ax->windowElement(w.window);
  ASSERT_NE(e, 0u);
  const auto frame = listed(w.window).frameRect;
  EXPECT_EQ(geometry(e, AXAttribute::position), (Point{frame.x, frame.y}));
  EXPECT_EQ(geometry(e, AXAttribute::size), (Point{frame.width, frame.height}));
  // The frame holds the client with its decorations.
  EXPECT_GT(frame.height, 300);
  EXPECT_EQ(as<std::string>(ax->attribute(e, AXAttribute::title)), "Grüße");
  EXPECT_EQ(as<bool>(ax->attribute(e, AXAttribute::minimized)), false);
  // Minimizing happens in another process and reaches the server later, so the attribute is polled
  // rather than read once.
  ASSERT_EQ(tool({"xdotool", "windowminimize", std::to_string(w.window)}), 0);
  EXPECT_TRUE(runUntil([&] { return as<bool>(ax->attribute(e, AXAttribute::minimized)) == true; }));
}

TEST_F(X11AccessibilityTest, ApplicationsNameTheirWindowsAndTheFocusedOne) {
  auto a = window({"--class", "a"});
  auto b = window({"--class", "b"});
  const ElementRef app = ax->applicationElement(a.pid());
  ASSERT_NE(app, 0u);
  const AXElement aWindow{ax->windowElement(a.window)};
  EXPECT_EQ(as<AXList>(ax->attribute(app, AXAttribute::windows)), (AXList{aWindow}));
  // Not active: its frontmost normal window stands in.
  EXPECT_EQ(as<AXElement>(ax->attribute(app, AXAttribute::focusedWindow)), aWindow);
  EXPECT_TRUE(ax->raise(aWindow.ref));
  EXPECT_TRUE(runUntil([&] { return workspace->activeWindow() == a.window; }));
  EXPECT_EQ(as<AXElement>(ax->attribute(app, AXAttribute::focusedWindow)), aWindow);
  // An application element has no position, and the read fails with AXError::failure instead of
  // returning a geometry.
  EXPECT_EQ(ax->attribute(app, AXAttribute::position).error(), AXError::failure);
}

TEST_F(X11AccessibilityTest, GoneOrSilentTargetsFailAsTheyShould) {
  auto w = window({});
  const ElementRef e = ax->windowElement(w.window);
  const ElementRef app = ax->applicationElement(w.pid());
  EXPECT_EQ(ax->applicationElement(0), 0u);
  EXPECT_EQ(ax->windowElement(0x7fffffff), 0u);

  // The 100ms timeout is set on the window element only. SIGSTOP freezes the X server so the size
  // read cannot be answered, and a wait under 1s shows the timeout bounds it. SIGCONT comes before
  // the checks, so a failing expectation never leaves the server stopped.
  ax->setMessagingTimeout(e, 100ms);
  ASSERT_EQ(kill(session->serverPid(), SIGSTOP), 0);
  const auto start = std::chrono::steady_clock::now();
  const auto late = ax->attribute(e, AXAttribute::size);
  const auto waited = std::chrono::steady_clock::now() - start;
  kill(session->serverPid(), SIGCONT);
  EXPECT_EQ(late.error(), AXError::timedOut);
  EXPECT_LT(waited, 1s);

  // Once the client process stops, its window goes away on the server; the title read is polled
  // until it fails, after which both the window and its application report invalidElement.
  w.process->stop();
  EXPECT_TRUE(runUntil([&] { return !ax->attribute(e, AXAttribute::title).has_value(); }));
  EXPECT_EQ(ax->attribute(e, AXAttribute::title).error(), AXError::invalidElement);
  EXPECT_EQ(ax->attribute(app, AXAttribute::windows).error(), AXError::invalidElement);
}

// All 200 reads on the reader thread must succeed while the main thread moves the window 50 times
// and runs the loop between moves.
TEST_F(X11AccessibilityTest, ReadsFromAnotherThreadWhileTheLoopDispatches) {
  auto w = window({"--title", "busy"});
  const ElementRef e = ax->windowElement(w.window);
  std::atomic<int> good{0};
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i) {
      if (ax->attribute(e, AXAttribute::size)) ++good;
    }
  });
  // Meanwhile the main thread reads and handles the events that come.
  for (int i = 0; i < 50; ++i) {
    windows->onScreenWindows();
    tool({"xdotool", "windowmove", std::to_string(w.window), std::to_string(10 + i), "40"});
    loop.runFor(1ms);
  }
  reader.join();
  EXPECT_EQ(good.load(), 200);
}

}  // namespace
}  // namespace nimbra::x11
