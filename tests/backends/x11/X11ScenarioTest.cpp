// The whole program's model over the real X11 desktop: Xvfb, openbox, test
// windows, the panels and the controller, outcomes read from the window list.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "X11TestBase.h"
#include "app/EnvironmentSystemPreferences.h"
#include "app/UnavailableUpdater.h"
#include "appmodel/AppModel.h"
#include "backends/x11/X11Platform.h"
#include "tracking/RawFields.h"

namespace nimbra::x11 {
namespace {

namespace fs = std::filesystem;

class X11ScenarioTest : public X11TestBase {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nimbra-config-XXXXXX";
    config = mkdtemp(pattern);
    // Settings files go to a folder of the test's own.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    auto s = testing::XSession::start();
    ASSERT_TRUE(s) << s.error();
    session = std::move(*s);
    const char* resources = std::getenv("NIMBRA_RESOURCES");
    auto p = X11Platform::open(
        loop, {session->display().c_str(), resources ? resources : "", "/bin/true"});
    ASSERT_TRUE(p) << p.error();
    x11 = std::move(*p);
  }
  void TearDown() override {
    model.reset();
    x11.reset();
    fs::remove_all(config);
  }

  void startModel() {
    AppModelOptions options;
    options.controller.printLine = [](const std::string&) {};
    options.controller.logLine = options.controller.printLine;
    model = std::make_unique<AppModel>(x11->platform(updater, system), std::move(options));
    model->start();
  }

  // Front to back: the locked window, directly behind it one of our own
  // windows (the panel), then `behind`.
  bool panelDirectlyBelow(xcb_window_t locked, xcb_window_t behind) {
    const auto list = x11->windows->onScreenWindows();
    auto index = [&](auto match) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (match(list[i])) return static_cast<long>(i);
      }
      return -1L;
    };
    auto numbered = [](xcb_window_t w) {
      return [w](const RawWindowRecord& r) {
        return RawFields::integer<WindowNumber>(r.number) == WindowNumber{w};
      };
    };
    const long top = index(numbered(locked));
    const long panel = index([](const RawWindowRecord& r) {
      return RawFields::integer<ProcessID>(r.ownerPID) == getpid();
    });
    const long back = index(numbered(behind));
    return top >= 0 && panel == top + 1 && back > panel;
  }

  bool frontmostIs(pid_t pid) {
    auto front = x11->workspace->frontmostApplication();
    return front && front->pid == pid;
  }

  fs::path config;
  std::unique_ptr<X11Platform> x11;
  app::UnavailableUpdater updater;
  app::EnvironmentSystemPreferences system{processEnvironment()};
  std::unique_ptr<AppModel> model;
};

TEST_F(X11ScenarioTest, TheBackdropStaysBelowTheLockedWindowWhenAnotherComesToTheFront) {
  auto editor = window({"--class", "editor", "--title", "notes", "--geometry", "600x400+100+100"});
  auto browser = window({"--class", "browser", "--title", "page", "--geometry", "700x500+300+200"});
  ASSERT_TRUE(x11->workspace->activate(editor.pid(), std::nullopt));
  ASSERT_TRUE(runUntil([&] { return frontmostIs(editor.pid()); }));

  startModel();
  EXPECT_TRUE(runUntil(
      [&] {
        return model->controller().backdropStatus() == NimbraBackdropStatus::active &&
               panelDirectlyBelow(editor.window, browser.window);
      },
      std::chrono::seconds(10)));
  ASSERT_TRUE(model->controller().pinnedWindow());
  EXPECT_EQ(model->controller().pinnedWindow()->id, WindowNumber{editor.window});

  // The user brings the browser to the front; the locked editor comes back
  // with the backdrop right behind it.
  ASSERT_EQ(tool({"xdotool", "windowactivate", std::to_string(browser.window)}), 0);
  EXPECT_TRUE(runUntil(
      [&] {
        return frontmostIs(editor.pid()) && panelDirectlyBelow(editor.window, browser.window) &&
               model->controller().backdropStatus() == NimbraBackdropStatus::active;
      },
      std::chrono::seconds(10)));
  // And it stays so once the controller's rechecks have run.
  loop.runFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(runUntil([&] {
    return frontmostIs(editor.pid()) && panelDirectlyBelow(editor.window, browser.window);
  }));
}

// The X server announces every change the passes look at, so on a still
// desktop the monitor clock rests (a safety pass every two seconds), and
// the next announced change still brings the locked window back at once.
TEST_F(X11ScenarioTest, AStillDesktopRestsTheClockAndAnnouncedChangesWakeIt) {
  auto editor = window({"--class", "editor", "--title", "notes", "--geometry", "600x400+100+100"});
  auto browser = window({"--class", "browser", "--title", "page", "--geometry", "700x500+300+200"});
  ASSERT_TRUE(x11->workspace->activate(editor.pid(), std::nullopt));
  ASSERT_TRUE(runUntil([&] { return frontmostIs(editor.pid()); }));
  startModel();
  ASSERT_TRUE(runUntil(
      [&] {
        return model->controller().backdropStatus() == NimbraBackdropStatus::active &&
               panelDirectlyBelow(editor.window, browser.window);
      },
      std::chrono::seconds(10)));
  loop.runFor(std::chrono::seconds(2));  // the quiet second, and the check after the ordering

  const auto passes = model->controller().passCount();
  loop.runFor(std::chrono::seconds(4));
  // Polled, these four seconds would hold about 24 passes.
  EXPECT_LE(model->controller().passCount() - passes, 3u);

  ASSERT_EQ(tool({"xdotool", "windowactivate", std::to_string(browser.window)}), 0);
  EXPECT_TRUE(runUntil(
      [&] {
        return frontmostIs(editor.pid()) && panelDirectlyBelow(editor.window, browser.window) &&
               model->controller().backdropStatus() == NimbraBackdropStatus::active;
      },
      std::chrono::seconds(10)));
}

}  // namespace
}  // namespace nimbra::x11
