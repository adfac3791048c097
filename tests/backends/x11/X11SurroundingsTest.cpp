// Around the locked window on a real X11 desktop (Xvfb, openbox, the
// program's model in this process): its own dialog and popup menu lie above
// the backdrop, and other monitors follow the screen choices.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "X11TestBase.h"
#include "app/EnvironmentSystemPreferences.h"
#include "app/UnavailableUpdater.h"
#include "appmodel/AppModel.h"
#include "backends/x11/X11Platform.h"
#include "tracking/WindowRecords.h"

namespace nimbra::x11 {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Every backdrop panel's title starts with this prefix, which is how the helpers below tell panels
// from other windows in the list.
constexpr std::string_view kPanelTitle = "BRISVAL_NIMBRA_BACKDROP_";

class X11SurroundingsTest : public X11TestBase {
 protected:
  // Each test calls begin itself, so options such as the screen size reach the session before the
  // platform opens on it.
  void begin(testing::SessionOptions options = {}) {
    char pattern[] = "/tmp/nimbra-config-XXXXXX";
    config = mkdtemp(pattern);
    // Points settings at a fresh temporary folder, which TearDown removes again.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    startSession(std::move(options));
    const char* resources = std::getenv("NIMBRA_RESOURCES");
    auto p = X11Platform::open(
        loop, {session->display().c_str(), resources ? resources : "", "/bin/true"});
    ASSERT_TRUE(p) << p.error();
    x11 = std::move(*p);
  }
  void TearDown() override {
    // The model goes before x11, the reverse of the order startModel builds them in, since the
    // model was made from x11's platform.
    model.reset();
    x11.reset();
    // config stays empty when a test never reached begin, and then nothing is removed.
    if (!config.empty()) fs::remove_all(config);
  }
  void twoMonitors() {
    begin({.screen = "2560x800x24"});
    // Splits the 2560-wide screen into two 1280x800 monitors, left at x 0 and right at x 1280. The
    // figures after each slash are the physical size in millimetres.
    ASSERT_EQ(tool({"xrandr", "--setmonitor", "left", "1280/340x800/210+0+0", "screen"}), 0);
    ASSERT_EQ(tool({"xrandr", "--setmonitor", "right", "1280/340x800/210+1280+0", "none"}), 0);
    // The monitors are read back through the platform, waiting until it reports both.
    ASSERT_TRUE(runUntil([&] { return x11->windows->screens().size() == 2; }));
  }
  void startModel() {
    AppModelOptions options;
    options.controller.printLine = [](const std::string&) {};
    options.controller.logLine = options.controller.printLine;
    model = std::make_unique<AppModel>(x11->platform(updater, system), std::move(options));
    model->start();
  }
  NimbraController& controller() { return model->controller(); }

  std::vector<NimbraWindowInfo> list() {
    return WindowRecords::windowInfo(x11->windows->onScreenWindows());
  }
  long indexOf(WindowNumber number) {
    const auto l = list();
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].number == number) return static_cast<long>(i);
    }
    // -1 means the number is not in the list.
    return -1;
  }
  // The titles of the shown panels, front to back.
  std::vector<std::string> panelTitles() {
    std::vector<std::string> out;
    for (const auto& e : list()) {
      if (e.name.starts_with(kPanelTitle)) out.push_back(e.name);
    }
    return out;
  }
  // Compares the window's first match with the first, front-most panel. The result is false when
  // either is missing.
  bool aboveThePanels(WindowNumber number) {
    const auto l = list();
    long at = -1, panel = -1;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].number == number && at < 0) at = static_cast<long>(i);
      if (l[i].name.starts_with(kPanelTitle) && panel < 0) panel = static_cast<long>(i);
    }
    return at >= 0 && panel >= 0 && at < panel;
  }
  // Runs the loop for `span` and says whether `held` held at every turn.
  bool holdsFor(const std::function<bool()>& held, milliseconds span) {
    // Checks once per 20 ms turn of the loop and once more at the end, so a single failing check
    // anywhere gives false.
    const auto end = loop.now() + span;
    while (loop.now() < end) {
      if (!held()) return false;
      loop.runFor(milliseconds(20));
    }
    return held();
  }
  // Has the test client open a second window of its own and returns it.
  WindowNumber openSecond(testing::TestWindow& owner, int signal, std::string_view label) {
    // 0 stands for failure: either the signal could not be sent or no line with the label arrived.
    // The number is read from what follows the label on the client's line, so the label carries
    // its trailing space.
    if (::kill(owner.pid(), signal) != 0) return 0;
    const auto line = owner.process->waitLine(label);
    return line ? static_cast<WindowNumber>(std::stoul(line->substr(label.size()))) : 0;
  }
  bool active() { return controller().backdropStatus() == NimbraBackdropStatus::active; }

  fs::path config;
  std::unique_ptr<X11Platform> x11;
  app::UnavailableUpdater updater;
  app::EnvironmentSystemPreferences system{processEnvironment()};
  std::unique_ptr<AppModel> model;
};

TEST_F(X11SurroundingsTest, TheLockedWindowsDialogAndPopupMenuLieAboveTheBackdrop) {
  begin();
  auto browser = window({"--class", "browser", "--title", "page", "--geometry", "900x600+60+60"});
  auto editor = window({"--class", "editor", "--title", "notes", "--geometry", "700x500+100+100"});
  ASSERT_TRUE(x11->workspace->activate(editor.pid(), std::nullopt));
  startModel();
  ASSERT_TRUE(runUntil([&] { return active() && aboveThePanels(editor.window); }));
  const WindowNumber locked = controller().pinnedWindow()->id;
  ASSERT_EQ(locked, WindowNumber{editor.window});

  // SIGUSR1 has the editor's client open a dialog, and SIGUSR2 a popup menu; each is reported by
  // its labelled line.
  const WindowNumber dialog = openSecond(editor, SIGUSR1, "dialog ");
  ASSERT_NE(dialog, 0);
  EXPECT_TRUE(runUntil([&] { return aboveThePanels(dialog); }));
  // And so it stays while the passes that follow the new window run: the
  // program neither takes the focus back from it nor orders over it.
  EXPECT_TRUE(holdsFor([&] { return aboveThePanels(dialog) && aboveThePanels(editor.window); },
                       milliseconds(1500)));
  // Lying above the panels is not enough: the dialog must also stay in front of the editor itself.
  EXPECT_LT(indexOf(dialog), indexOf(editor.window)) << "the dialog stays in front of its window";
  EXPECT_EQ(controller().pinnedWindow()->id, locked);

  const WindowNumber popup = openSecond(editor, SIGUSR2, "popup ");
  ASSERT_NE(popup, 0);
  EXPECT_TRUE(runUntil([&] { return aboveThePanels(popup); }));
  EXPECT_TRUE(holdsFor([&] { return aboveThePanels(popup) && aboveThePanels(dialog); },
                       milliseconds(800)));
  // The unrelated browser must stay behind the backdrop throughout.
  EXPECT_FALSE(aboveThePanels(browser.window));
}

TEST_F(X11SurroundingsTest, AFullScreenWindowOnTheOtherMonitorKeepsItClear) {
  twoMonitors();
  auto video = window({"--class", "player", "--title", "video", "--geometry", "1280x800+1280+0",
                       "--state", "fullscreen"});
  auto editor = window({"--class", "editor", "--title", "notes", "--geometry", "700x500+100+100"});
  ASSERT_TRUE(x11->workspace->activate(editor.pid(), std::nullopt));
  startModel();
  // The full-screen video keeps its monitor without a panel, so only one panel shows, and it must
  // stay that single one.
  EXPECT_TRUE(runUntil([&] { return active() && panelTitles().size() == 1; }));
  EXPECT_TRUE(holdsFor([&] { return panelTitles() == std::vector<std::string>{"BRISVAL_NIMBRA_BACKDROP_0_0"}; },
                       milliseconds(800)));

  // With the clear setting off, the video's monitor gets a panel too; turning it back on removes
  // that panel again.
  controller().setLeaveFullScreenClear(false);
  EXPECT_TRUE(runUntil([&] { return panelTitles().size() == 2; })) << "the setting off covers it";
  controller().setLeaveFullScreenClear(true);
  EXPECT_TRUE(runUntil([&] { return panelTitles().size() == 1; }));
  // The video closes: the monitor gets its backdrop back.
  video.process->stop();
  // Once the video process stops, the right monitor gets its panel back.
  EXPECT_TRUE(runUntil([&] { return panelTitles().size() == 2; }));
}

TEST_F(X11SurroundingsTest, TheFocusWindowsScreenOnlyLeavesTheOtherMonitorWithoutAPanel) {
  twoMonitors();
  // The page sits on the right monitor, since x 1400 is past 1280, so at first both monitors carry
  // panels.
  auto page = window({"--class", "browser", "--title", "page", "--geometry", "900x600+1400+60"});
  auto editor = window({"--class", "editor", "--title", "notes", "--geometry", "700x500+100+100"});
  ASSERT_TRUE(x11->workspace->activate(editor.pid(), std::nullopt));
  startModel();
  ASSERT_TRUE(runUntil([&] { return active() && panelTitles().size() == 2; }));

  // focusScreen keeps a panel only on the focused editor's monitor, and that must then hold for
  // 800 ms.
  controller().setBackdropScreens(BackdropScreens::focusScreen);
  EXPECT_TRUE(runUntil([&] {
    return panelTitles() == std::vector<std::string>{"BRISVAL_NIMBRA_BACKDROP_0_0"} && active();
  }));
  EXPECT_TRUE(holdsFor([&] { return panelTitles().size() == 1; }, milliseconds(800)));
  (void)page;
}

}  // namespace
}  // namespace nimbra::x11
