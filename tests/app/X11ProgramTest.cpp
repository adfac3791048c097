// The program as a user runs it on an X11 desktop: a private Xvfb with
// openbox, test windows, the real program, real key presses.

#include <thread>

#include <fstream>
#include <iterator>

#include "ProgramFixture.h"
#include "app/ControlClient.h"

namespace nimbra::x11 {
namespace {

using X11ProgramTest = ProgramTest;

TEST_F(X11ProgramTest, LocksTheFrontWindowAndKeepsTheBackdropBelowItOnTwoMonitors) {
  startSession({.screen = "2560x800x24"});
  ASSERT_EQ(tool({"xrandr", "--setmonitor", "left", "1280/340x800/210+0+0", "screen"}), 0);
  ASSERT_EQ(tool({"xrandr", "--setmonitor", "right", "1280/340x800/210+1280+0", "none"}), 0);
  ASSERT_TRUE(runUntil([&] { return server().screens().size() == 2; }));
  auto browser = window({"--title", "Page", "--class", "browser", "--geometry", "900x600+1400+60"});
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  startProgram();
  ASSERT_TRUE(says("status: Background effect active"));
  EXPECT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 2); }));

  // The user activates the browser: the locked editor comes back to the
  // front with the backdrop below it.
  ASSERT_EQ(tool({"xdotool", "windowactivate", std::to_string(browser.window)}), 0);
  EXPECT_TRUE(runUntil([&] {
    return frontOrdinaryWindow() == static_cast<WindowNumber>(editor.window);
  })) << "the locked window is restored";
  EXPECT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 2); }));
}

TEST_F(X11ProgramTest, AWindowManagersRestackIsRepaired) {
  startSession();
  auto browser = window({"--title", "Page", "--class", "browser", "--geometry", "900x600+60+60"});
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  startProgram();
  ASSERT_TRUE(says("status: Background effect active"));
  ASSERT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 1); }));

  // Something lowers the panel to the bottom while nothing else changes:
  // no activation, no new window, only the stacking.
  WindowNumber panel = 0;
  for (const auto& e : list()) {
    if (e.name.starts_with("BRISVAL_NIMBRA_BACKDROP_")) panel = e.number;
  }
  ASSERT_NE(panel, 0);
  const std::uint32_t bottom[] = {XCB_STACK_MODE_BELOW};
  xcb_configure_window(conn->raw(), static_cast<xcb_window_t>(panel), XCB_CONFIG_WINDOW_STACK_MODE,
                       bottom);
  xcb_flush(conn->raw());
  ASSERT_TRUE(
      runUntil([&] { return !panelsDirectlyBelow(editor.window, 1); }, std::chrono::seconds(1)) ||
      panelsDirectlyBelow(editor.window, 1));
  EXPECT_TRUE(
      runUntil([&] { return panelsDirectlyBelow(editor.window, 1); }, std::chrono::seconds(10)));

  // alt+Tab: openbox restacks and activates the browser.
  ASSERT_EQ(tool({"xdotool", "key", "alt+Tab"}), 0);
  EXPECT_TRUE(runUntil([&] {
    return frontOrdinaryWindow() == static_cast<WindowNumber>(editor.window) &&
           panelsDirectlyBelow(editor.window, 1);
  }));
  (void)browser;
}

// openbox raises the locked window a moment after the program asks, often
// after the panel was already ordered below it: bringing the lock back must
// never end in a false "blocked" and the 2.5 s back-off that follows it.
TEST_F(X11ProgramTest, BringingTheLockBackTwentyTimesIsNeverReportedBlocked) {
  startSession();
  auto browser = window({"--title", "Page", "--class", "browser", "--geometry", "900x600+60+60"});
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  startProgram();
  ASSERT_TRUE(says("status: Background effect active"));
  ASSERT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 1); }));
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(tool({"xdotool", "windowactivate", std::to_string(browser.window)}), 0);
    // Well inside the back-off a false "blocked" would start.
    EXPECT_TRUE(runUntil(
        [&] {
          return frontOrdinaryWindow() == static_cast<WindowNumber>(editor.window) &&
                 panelsDirectlyBelow(editor.window, 1);
        },
        std::chrono::milliseconds(2000)));
    // The program brings the lock back at most every 0.55 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(650));
  }
  EXPECT_FALSE(says("status: The window manager blocked", std::chrono::milliseconds(300)));
}

TEST_F(X11ProgramTest, TheShortcutSwitchesItOffAndOnAndTheSettingsSurviveTheServer) {
  testing::TestWindow editor;
  ASSERT_NO_FATAL_FAILURE(startWithEditor(editor));

  ASSERT_EQ(tool({"xdotool", "key", "ctrl+alt+super+f"}), 0);
  ASSERT_TRUE(says("status: Paused"));
  ASSERT_EQ(tool({"xdotool", "key", "ctrl+alt+f"}), 0);  // not the shortcut
  ASSERT_EQ(tool({"xdotool", "key", "ctrl+alt+super+f"}), 0);
  EXPECT_TRUE(says("status: Applying background effect"));
  ASSERT_EQ(tool({"xdotool", "key", "ctrl+alt+super+f"}), 0);
  ASSERT_TRUE(says("status: Paused"));

  // The X server dies: the program ends with 1, the switch saved as off.
  session->killServer();
  const auto status = program->wait(20000ms);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 1);
  EXPECT_NE(settingsFile().find("\"isEnabled\": false"), std::string::npos) << settingsFile();
  (void)editor;
}

TEST_F(X11ProgramTest, SigtermSavesAndEndsCleanly) {
  testing::TestWindow editor;
  ASSERT_NO_FATAL_FAILURE(startWithEditor(editor));
  ASSERT_EQ(tool({"xdotool", "key", "ctrl+alt+super+f"}), 0);
  ASSERT_TRUE(says("status: Paused"));
  EXPECT_EQ(program->stop(), 0);
  EXPECT_NE(settingsFile().find("\"isEnabled\": false"), std::string::npos) << settingsFile();
  EXPECT_TRUE(runUntil([&] { return !panelsDirectlyBelow(editor.window, 1); }))
      << "panels are gone";
}

TEST_F(X11ProgramTest, TheCommandLineControlsTheRunningInstanceAndASecondStartHandsOver) {
  testing::TestWindow editor;
  ASSERT_NO_FATAL_FAILURE(startWithEditor(editor));

  auto command = [&](const std::string& option, std::string_view expected) {
    auto child = testing::Child::spawn({NIMBRA_PROGRAM, option}, session->display(), true);
    EXPECT_TRUE(child) << child.error();
    if (!child) return std::optional<std::string>{};
    auto line = (*child)->waitLine(expected, 10000ms);
    EXPECT_EQ((*child)->wait(10000ms), 0) << option;
    return line;
  };
  EXPECT_TRUE(command("--off", "off"));
  ASSERT_TRUE(says("status: Paused"));
  const auto status = command("--status", "Paused");
  ASSERT_TRUE(status) << "the status names the paused backdrop";

  auto second =
      testing::Child::spawn({NIMBRA_PROGRAM, "--backend", "x11"}, session->display(), true);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE((*second)->waitLine("brisval-nimbra is already running", 10000ms));
  EXPECT_EQ((*second)->wait(10000ms), 0);
  EXPECT_TRUE(says("panel: open")) << "the running instance shows its panel";
  // The panel is the program's own window, in front: no lock is made while
  // it is there.
  ASSERT_EQ(tool({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(says("panel: closed"));

  EXPECT_TRUE(command("--on", "on"));
  EXPECT_TRUE(says("status: Applying background effect"));
  (void)editor;
}

// "Restart Now" after an update: the program saves and ends as on Quit, then
// starts again from its own path with the options it was started with.
TEST_F(X11ProgramTest, RestartingStartsAgainWithTheSameOptionsAndTheSettingsSaved) {
  setenv("NIMBRA_REPORT_CONTROLS", "1", 1);
  testing::TestWindow editor;
  ASSERT_NO_FATAL_FAILURE(startWithEditor(editor));
  unsetenv("NIMBRA_REPORT_CONTROLS");
  const auto paths = app::controlPaths(processEnvironment());
  ASSERT_TRUE(app::sendControlRequest(paths, "mode compatibility"));
  ASSERT_TRUE(app::sendControlRequest(paths, "restart"));
  EXPECT_TRUE(says("[NIMBRA] Starting")) << "started again";
  EXPECT_NE(settingsFile().find("\"compatibilityMode\": true"), std::string::npos)
      << settingsFile();
  // The same process, now the new start, with the same options.
  std::ifstream cmdline("/proc/" + std::to_string(program->pid()) + "/cmdline");
  std::string words((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  EXPECT_NE(words.find(std::string("--backend\0x11", 11)), std::string::npos);
  EXPECT_TRUE(app::sendControlRequest(paths, "status")) << "the new start answers";
  (void)editor;
}

TEST_F(X11ProgramTest, ListWindowsPrintsWhatTheProgramSees) {
  startSession();
  auto editor = window(
      {"--title", "notes.txt — Editor", "--class", "editor", "--geometry", "700x500+100+100"});
  auto palette = window({"--title", "Tools", "--class", "editor", "--geometry", "120x300+900+100"});
  auto lister = testing::Child::spawn({NIMBRA_PROGRAM, "--list-windows"}, session->display(), true);
  ASSERT_TRUE(lister) << lister.error();
  const auto header = (*lister)->waitLine("WINDOW");
  ASSERT_TRUE(header);
  // Front to back: the palette opened last comes first.
  const auto tools = (*lister)->waitLine(std::to_string(palette.window));
  ASSERT_TRUE(tools);
  EXPECT_NE(tools->find(" no "), std::string::npos) << "too small to lock: " << *tools;
  const auto doc = (*lister)->waitLine(std::to_string(editor.window));
  ASSERT_TRUE(doc);
  EXPECT_NE(doc->find(std::to_string(editor.pid())), std::string::npos) << *doc;
  EXPECT_NE(doc->find(" yes "), std::string::npos) << *doc;
  EXPECT_NE(doc->find("notes.txt — Editor"), std::string::npos) << *doc;
  EXPECT_EQ((*lister)->wait(5000ms), 0);
}

}  // namespace
}  // namespace nimbra::x11
