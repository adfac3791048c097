// The program in the desktop's tray, as a user drives it with the pointer:
// a private Xvfb with openbox and an XEmbed tray (trayer), an editor window,
// the real program.

#include <signal.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>

#include "ProgramFixture.h"

namespace nimbra::x11 {
namespace {

// Drives the program through an XEmbed tray, as a user would. The fixture starts trayer along the
// top edge and finds the program's embedded icon by walking the X window tree for _NET_WM_PID
// values. It clicks the icon's centre with xdotool, then reads the panel's place and its controls'
// places from the program's output lines. Every case starts with the effect switched off, so the
// program first reports "status: Paused".
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

struct Point {
  int x = 0;
  int y = 0;
};

class TrayProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The program names its controls' places, so the test can click them.
    setenv("NIMBRA_REPORT_CONTROLS", "1", 1);
    // The switch starts off. The first case waits for "Paused" and then clicks the switch to turn
    // the effect on.
    writeSettings(R"({"isEnabled": false})");
  }
  void TearDown() override {
    // The fixture's TearDown stops the program first. trayer is stopped only after that.
    ProgramTest::TearDown();
    if (tray_) tray_->stop();
    unsetenv("NIMBRA_REPORT_CONTROLS");
  }

  // trayer along the top edge, at the right.
  void startTray() {
    auto child =
        testing::Child::spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype",
                               "pixel", "--width", "120", "--height", "28", "--SetDockType", "true",
                               "--SetPartialStrut", "true", "--expand", "false"},
                              session->display(), false);
    ASSERT_TRUE(child) << child.error();
    tray_ = std::move(*child);
  }

  // Reads one 32-bit CARDINAL property. The result is none when the property is absent, has
  // another type, or is not exactly 4 bytes long. xcb replies are malloc'd, so free() releases
  // them, null included.
  std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* name) {
    auto* reply = xcb_get_property_reply(
        conn->raw(),
        xcb_get_property(conn->raw(), 0, window, conn->atom(name), XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    std::optional<std::uint32_t> value;
    if (reply && xcb_get_property_value_length(reply) == 4)
      value = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
  }
  xcb_window_t parentOf(xcb_window_t window) {
    auto* reply = xcb_query_tree_reply(conn->raw(), xcb_query_tree(conn->raw(), window), nullptr);
    // A failed query yields XCB_NONE, which ends the ancestor walk in embeddedIcon.
    const xcb_window_t parent = reply ? reply->parent : XCB_NONE;
    std::free(reply);
    return parent;
  }
  // The program's window that trayer holds inside its own: the embedded
  // icon. None while the icon is not in the tray.
  std::optional<xcb_window_t> embeddedIcon() {
    // Depth-first walk over the whole tree from the root. Each window carrying the program's pid
    // is accepted only if some ancestor below the root carries trayer's pid. An icon still at top
    // level, before embedding, is therefore not counted.
    std::vector<xcb_window_t> pending{rootWindow()};
    while (!pending.empty()) {
      const xcb_window_t w = pending.back();
      pending.pop_back();
      auto* tree = xcb_query_tree_reply(conn->raw(), xcb_query_tree(conn->raw(), w), nullptr);
      if (!tree) continue;
      const auto* kids = xcb_query_tree_children(tree);
      pending.insert(pending.end(), kids, kids + xcb_query_tree_children_length(tree));
      std::free(tree);
      if (cardinal(w, "_NET_WM_PID") != static_cast<std::uint32_t>(program->pid())) continue;
      for (xcb_window_t up = parentOf(w); up != XCB_NONE && up != rootWindow(); up = parentOf(up)) {
        if (cardinal(up, "_NET_WM_PID") == static_cast<std::uint32_t>(tray_->pid())) return w;
      }
    }
    return std::nullopt;
  }
  xcb_window_t rootWindow() {
    // The root of the connection's first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(conn->raw())).data->root;
  }
  // The middle of `window` on the screen.
  Point centreOf(xcb_window_t window) {
    auto* geometry =
        xcb_get_geometry_reply(conn->raw(), xcb_get_geometry(conn->raw(), window), nullptr);
    auto* at = xcb_translate_coordinates_reply(
        conn->raw(), xcb_translate_coordinates(conn->raw(), window, rootWindow(), 0, 0), nullptr);
    Point p;
    // Geometry gives the size, and translation gives the origin in root coordinates. For example,
    // a 24x24 icon at (1200, 2) has its centre at (1212, 14). If either request fails, the point
    // stays (0, 0), which the y > 0 check then rejects.
    if (geometry && at) p = {at->dst_x + geometry->width / 2, at->dst_y + geometry->height / 2};
    std::free(geometry);
    std::free(at);
    return p;
  }
  void click(Point p) {
    ASSERT_EQ(
        tool({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}), 0);
  }

  std::unique_ptr<testing::Child> tray_;
};

TEST_F(TrayProgramTest, ATrayClickOpensThePanelWhoseSwitchLocksTheFrontWindow) {
  startSession();
  ASSERT_NO_FATAL_FAILURE(startTray());
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+200"});
  startProgram();
  ASSERT_TRUE(says("status: Paused"));
  std::optional<xcb_window_t> icon;
  ASSERT_TRUE(runUntil([&] { return (icon = embeddedIcon()).has_value(); }))
      << "the tray holds the icon";
  const Point iconAt = centreOf(*icon);
  EXPECT_GT(iconAt.y, 0);
  EXPECT_LT(iconAt.y, 28) << "the icon sits in the tray along the top";

  ASSERT_NO_FATAL_FAILURE(click(iconAt));
  const auto opened = program->waitLine("panel: open", 20000ms);
  ASSERT_TRUE(opened);
  int x = 0, y = 0, w = 0, h = 0;
  // The line reads "panel: open x y w h".
  std::istringstream(opened->substr(std::string("panel: open ").size())) >> x >> y >> w >> h;
  EXPECT_EQ(w, 384);
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 28) << "below the tray, whose strut the panel keeps clear of";
  EXPECT_LE(x + w, kScreenWidth);
  EXPECT_LE(y + h, kScreenHeight);
  // The panel's centre must lie within half its width of the icon. With w = 384 and the icon at x
  // = 1212, this means 828 ≤ x ≤ 1212, and the screen bound narrows it to x ≤ 896.
  EXPECT_LE(std::abs(x + w / 2 - iconAt.x), w / 2) << "next to the icon";

  // The switch is clicked where the panel says it is.
  std::optional<std::string> toggle = program->waitLine("panel-control:", 5000ms);
  // Other controls are reported as well. Lines are skipped until the one naming the switch, and a
  // 2 s timeout with none ends the loop.
  while (toggle && !toggle->ends_with(" Focus overlay"))
    toggle = program->waitLine("panel-control:", 2000ms);
  ASSERT_TRUE(toggle) << "the panel names its switch";
  Point switchAt;
  // The line reads "panel-control: x y name", with x and y in screen coordinates.
  std::istringstream(toggle->substr(std::string("panel-control: ").size())) >> switchAt.x >>
      switchAt.y;
  ASSERT_NO_FATAL_FAILURE(click(switchAt));
  ASSERT_TRUE(says("status: Background effect active"));
  EXPECT_TRUE(runUntil([&] { return panelsDirectlyBelow(editor.window, 1); }))
      << "the backdrop lies below the editor";

  // Escape closes the panel; --toggle switches the backdrop off.
  ASSERT_EQ(tool({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(says("panel: closed"));
  auto toggleOff = testing::Child::spawn({NIMBRA_PROGRAM, "--toggle"}, session->display(), true);
  ASSERT_TRUE(toggleOff) << toggleOff.error();
  EXPECT_TRUE((*toggleOff)->waitLine("off", 10000ms));
  EXPECT_EQ((*toggleOff)->wait(10000ms), 0);
  EXPECT_TRUE(says("status: Paused"));
  EXPECT_TRUE(runUntil([&] { return !panelsDirectlyBelow(editor.window, 1); }))
      << "the backdrop is gone";
}

TEST_F(TrayProgramTest, WithoutATrayThePanelIsAWindowAndTheIconMovesToATrayThatAppearsLater) {
  startSession();
  // Standard error is merged in, because the missing-tray notice is written there.
  startProgram(true);
  EXPECT_TRUE(says("brisval-nimbra: no system tray"));
  // A second start asks for the panel, which opens as a window.
  auto second =
      testing::Child::spawn({NIMBRA_PROGRAM, "--backend", "x11"}, session->display(), true);
  ASSERT_TRUE(second) << second.error();
  // The second start hands over to the running one and exits 0. The running one answers by opening
  // its panel.
  EXPECT_EQ((*second)->wait(10000ms), 0);
  EXPECT_TRUE(says("panel: open")) << "the panel opens as a window";

  ASSERT_NO_FATAL_FAILURE(startTray());
  // The program notices the tray arriving on its own, so the check polls until trayer has embedded
  // the icon.
  EXPECT_TRUE(runUntil([&] { return embeddedIcon().has_value(); }))
      << "the icon moved into the new tray";
  EXPECT_EQ(program->stop(), 0);
}

}  // namespace
}  // namespace nimbra::x11
