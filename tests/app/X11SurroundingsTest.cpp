// Around the locked window on a real X11 desktop: its own dialog and popup
// menu lie above the backdrop, and other monitors follow the screen choices.

#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"

namespace nimbra::x11 {
namespace {

class X11SurroundingsTest : public ProgramTest {
 protected:
  // The place of window `number` in the window list, front first; -1 when absent.
  long indexOf(WindowNumber number) {
    const auto l = list();
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].number == number) return static_cast<long>(i);
    }
    return -1;
  }
  long frontPanelIndex() {
    const auto l = list();
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].name.starts_with("BRISVAL_NIMBRA_BACKDROP_")) return static_cast<long>(i);
    }
    return -1;
  }
  // The titles of the backdrop panels on screen, front to back.
  std::vector<std::string> panelTitles() {
    std::vector<std::string> out;
    for (const auto& e : list()) {
      if (e.name.starts_with("BRISVAL_NIMBRA_BACKDROP_")) out.push_back(e.name);
    }
    return out;
  }
  bool aboveThePanels(WindowNumber number) {
    const long at = indexOf(number);
    const long panel = frontPanelIndex();
    return at >= 0 && panel >= 0 && at < panel;
  }
  // Asks the test client for a second window of its own and returns it.
  WindowNumber openSecond(testing::TestWindow& owner, int signal, std::string_view label) {
    if (::kill(owner.pid(), signal) != 0) return 0;
    const auto line = owner.process->waitLine(label);
    return line ? std::stoul(line->substr(label.size())) : 0;
  }
  void twoMonitors() {
    startSession({.screen = "2560x800x24"});
    ASSERT_EQ(tool({"xrandr", "--setmonitor", "left", "1280/340x800/210+0+0", "screen"}), 0);
    ASSERT_EQ(tool({"xrandr", "--setmonitor", "right", "1280/340x800/210+1280+0", "none"}), 0);
    ASSERT_TRUE(runUntil([&] { return server().screens().size() == 2; }));
  }
};

TEST_F(X11SurroundingsTest, TheLockedWindowsDialogAndPopupMenuLieAboveTheBackdrop) {
  startSession();
  auto browser = window({"--title", "Page", "--class", "browser", "--geometry", "900x600+60+60"});
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  startProgram();
  ASSERT_TRUE(says("status: Background effect active"));
  ASSERT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 1); }));

  const WindowNumber dialog = openSecond(editor, SIGUSR1, "dialog ");
  ASSERT_NE(dialog, 0);
  EXPECT_TRUE(runUntil([&] { return aboveThePanels(dialog); }));
  // Still so once the passes that follow the new window have run: the
  // program neither takes the focus back from it nor orders over it.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(aboveThePanels(dialog));
  EXPECT_TRUE(aboveThePanels(editor.window));
  EXPECT_LT(indexOf(dialog), indexOf(editor.window)) << "the dialog stays in front of its window";

  const WindowNumber popup = openSecond(editor, SIGUSR2, "popup ");
  ASSERT_NE(popup, 0);
  EXPECT_TRUE(runUntil([&] { return aboveThePanels(popup); }));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(aboveThePanels(popup));
  EXPECT_TRUE(aboveThePanels(dialog));
  (void)browser;
}

TEST_F(X11SurroundingsTest, AFullScreenWindowOnTheOtherMonitorKeepsItClear) {
  twoMonitors();
  auto video = window({"--title", "Video", "--class", "player", "--geometry", "1280x800+1280+0",
                       "--state", "fullscreen"});
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  startProgram();
  ASSERT_TRUE(says("status: Background effect active"));
  EXPECT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 1); }));
  EXPECT_EQ(panelTitles(), std::vector<std::string>{"BRISVAL_NIMBRA_BACKDROP_0_0"});
  // The video closes: the monitor gets its backdrop back.
  video.process->stop();
  EXPECT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 2); }));
}

TEST_F(X11SurroundingsTest, TheFocusWindowsScreenOnlyLeavesTheOtherMonitorWithoutAPanel) {
  twoMonitors();
  writeSettings(R"({"backdropScreens": "focusScreen"})");
  auto page = window({"--title", "Page", "--class", "browser", "--geometry", "900x600+1400+60"});
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  startProgram();
  ASSERT_TRUE(says("status: Background effect active"));
  EXPECT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 1); }));
  EXPECT_EQ(panelTitles(), std::vector<std::string>{"BRISVAL_NIMBRA_BACKDROP_0_0"});
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(panelTitles().size(), 1u) << "and stays so";
  (void)page;
}

}  // namespace
}  // namespace nimbra::x11
