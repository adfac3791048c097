/*
 * Checks how `parseReport` turns a KWin report's JSON text into a snapshot, and how
 * `KWinWindowServer` turns snapshots into numbered window records, a view and id lookups. Each
 * test feeds `server.update` one or more reports and then reads `onScreenWindows`, `view` or
 * `idOf`; records and view list windows front to back, while a report lists them bottom to top. A
 * window's number follows its KWin id across updates and is never handed out again, so sequences
 * of updates are checked, not single ones. The `KWinPanelStacker` test catches each command text
 * through the send callback and reads it back as JSON.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "backends/kwin/KWinPanelStacker.h"
#include "backends/kwin/KWinSnapshot.h"
#include "backends/kwin/KWinWindowServer.h"

namespace nimbra::kwin {
namespace {


// Builds one window object as JSON text at y 20, 400 by 300. The id and caption are pasted in
// unescaped, so they must hold no quote or backslash. `std::to_string` writes x as e.g.
// 100.000000, which JSON still reads as the number 100.
std::string window(const std::string& id, int pid, const std::string& caption, double x, bool normal = true,
                   bool minimized = false) {
  return R"({"id":")" + id + R"(","pid":)" + std::to_string(pid) + R"(,"caption":")" + caption +
         R"(","x":)" + std::to_string(x) + R"(,"y":20,"width":400,"height":300,"minimized":)" +
         (minimized ? "true" : "false") + R"(,"normal":)" + (normal ? "true" : "false") + "}";
}

// Wraps the windows, bottom to top, in a report whose `why` is "start" and whose `constrain` is
// true; only the first window gets no leading comma. A parse failure is recorded, and an empty
// snapshot is returned so the test runs on to its own checks.
KWinSnapshot report(const std::vector<std::string>& windows, const std::string& active) {
  std::string list;
  for (const auto& w : windows) list += (list.empty() ? "" : ",") + w;
  auto parsed = parseReport(R"({"why":"start","active":")" + active + R"(","constrain":true,"windows":[)" + list + "]}");
  EXPECT_TRUE(parsed.has_value());
  return parsed.value_or(KWinSnapshot{});
}

TEST(KWinReport, RefusesWhatIsNotAReportAndSkipsWindowsWithoutAnId) {
  // Refused in turn: empty text, a top-level array, a `windows` that is no array, an object with
  // no `windows`, and text that is not JSON at all.
  for (const char* bad : {"", "[]", "{\"windows\":3}", "{\"why\":\"start\"}", "not json"}) {
    EXPECT_FALSE(parseReport(bad).has_value()) << bad;
  }
  // The first window has no id and is dropped. The second has a string pid, which must read as 0,
  // and a dialog flag, which must still count as ordinary. `constrain` is absent, so it reads
  // false.
  auto s = parseReport(R"({"windows":[{"pid":3},{"id":"{a}","pid":"text","dialog":true}],"shortcut":true})");
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->windows.size(), 1u);
  EXPECT_EQ(s->windows[0].id, "{a}");
  EXPECT_EQ(s->windows[0].pid, 0) << "a pid of the wrong kind is no pid";
  EXPECT_TRUE(s->windows[0].ordinary) << "dialogs are ordinary windows";
  EXPECT_TRUE(s->shortcut);
  EXPECT_FALSE(s->constrain);
}

TEST(KWinWindowServer, ListsOrdinaryWindowsFrontToBackWithNumbersThatLast) {
  KWinWindowServer server(KWinWindowServer::Layout{});
  // Bottom to top: a, the program's panel (not ordinary), b, c minimised.
  server.update(report({window("{a}", 10, "A", 100), window("{panel}", 99, "", 0, false), window("{b}", 11, "B", 300),
                        window("{c}", 12, "C", 500, true, true)},
                       "{b}"));
  // `{panel}` is not normal and `{c}` is minimised, so only `{b}` (top) and `{a}` are listed,
  // front first.
  auto records = server.onScreenWindows();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<std::string>(records[0].name), "B");
  EXPECT_EQ(std::get<std::string>(records[1].name), "A");
  EXPECT_EQ(std::get<double>(records[0].ownerPID), 11.0);
  // Records carry numbers as doubles, while the view and `idOf` use `WindowNumber`; the casts
  // compare the two.
  const auto numberOfB = std::get<double>(records[0].number);
  const auto view = server.view();
  ASSERT_TRUE(view.active);
  EXPECT_EQ(static_cast<double>(*view.active), numberOfB);
  EXPECT_EQ(server.idOf(static_cast<WindowNumber>(numberOfB)), "{b}");

  // A restack keeps the numbers; a window that went loses its number for good.
  server.update(report({window("{b}", 11, "B", 300), window("{a}", 10, "A", 100)}, "{a}"));
  // After the restack `{a}` is on top, yet `{b}` keeps the number it had before.
  records = server.onScreenWindows();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<std::string>(records[0].name), "A");
  EXPECT_EQ(std::get<double>(records[1].number), numberOfB);
  // Keeps the largest number handed out so far, so the returning `{b}` can be shown to get a
  // fresh, higher one.
  double highest = 0;
  for (const auto& r : records) highest = std::max(highest, std::get<double>(r.number));
  server.update(report({window("{a}", 10, "A", 100)}, "{a}"));
  // `{b}` has left the report, so its old number no longer maps to any id.
  EXPECT_EQ(server.idOf(static_cast<WindowNumber>(numberOfB)), "");
  server.update(report({window("{a}", 10, "A", 100), window("{b}", 11, "B", 300)}, "{a}"));
  // `{b}` is listed last in the report and so comes first in the records, under a number above
  // every earlier one.
  EXPECT_GT(std::get<double>(server.onScreenWindows()[0].number), highest) << "a number is never reused";
}

// KWin calls layer-shell surfaces normal windows; the program's own (its
// compatibility panels, untitled and without an application id) are no
// windows of the list, or they would be kept clear as its own windows.
TEST(KWinWindowServer, TheProgramsOwnLayerSurfacesAreNotListed) {
  KWinWindowServer server(KWinWindowServer::Layout{});
  // The test's own pid stands for the program's pid.
  const int own = static_cast<int>(::getpid());
  auto settings = nlohmann::json::parse(window("{s}", own, "Settings", 0));
  settings["resourceClass"] = "brisval-nimbra";
  // Bottom to top: an untitled window of this process (dropped), a titled one with a resource
  // class (kept), and an untitled one of another pid (kept). Front first, the records are
  // therefore the other pid's window, then Settings.
  server.update(report({window("{panel}", own, "", 0), settings.dump(), window("{other}", own + 1, "", 0)}, ""));
  const auto records = server.onScreenWindows();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<double>(records[0].ownerPID), own + 1) << "another process's untitled window stays";
  EXPECT_EQ(std::get<std::string>(records[1].name), "Settings");
}

TEST(KWinWindowServer, FramesAreMeasuredFromThePrimaryOutputsTopLeft) {
  // The primary output (1920x1080) starts right of another, lower one.
  const Rect primary{0, 0, 1920, 1080};
  // The first callable gives the point that frames are measured from, and the second gives the
  // screens. `{a}` at x 1430, y 20 becomes 1430 - 1280 = 150 and 20 - (-100) = 120.
  KWinWindowServer server(KWinWindowServer::Layout{[] { return Point{1280, -100}; },
                                                   [&] { return std::vector<Screen>{{primary, primary}}; }});
  auto video = nlohmann::json::parse(window("{v}", 11, "V", 1280));
  video["fullScreen"] = true;
  server.update(report({window("{a}", 10, "A", 1430), video.dump()}, ""));
  const auto view = server.view();
  ASSERT_EQ(view.windows.size(), 2u);
  // View index 1 is `{a}`, because `video` was reported last and so is in front.
  EXPECT_EQ(view.windows[1].topLeftFrame, (Rect{150, 120, 400, 300}));
  // The records in screen space: the primary output's bottom-left at 0,0.
  const auto records = server.onScreenWindows();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<double>(records[1].bounds->x), 150);
  // Screen space flips y against the primary output's height: 1080 - 120 - 300 = 660.
  EXPECT_EQ(std::get<double>(records[1].bounds->y), 1080 - 120 - 300);
  EXPECT_EQ(std::get<double>(records[1].fullScreen), 0);
  EXPECT_EQ(std::get<double>(records[0].fullScreen), 1) << "KWin's own full-screen state";
}

// The focus window's own dialogs and menus are told apart: each says what
// it is for and whom it serves (its parent may lie below it or above it),
// and a menu floats at the popup-menu layer, where it is never locked.
TEST(KWinWindowServer, RecordsSayWhatEachWindowIsForAndWhomItServes) {
  KWinWindowServer server(KWinWindowServer::Layout{});
  // Builds a window with pid 10, whose caption is its id, and merges the extra flags into it. It
  // is not normal unless asked, so only roles and popups can get it listed.
  const auto with = [](const std::string& id, const nlohmann::json& extra, bool normal = false) {
    auto w = nlohmann::json::parse(window(id, 10, id, 100, normal));
    w.update(extra);
    return w.dump();
  };
  struct Case {
    const char* id;
    nlohmann::json flags;
    const char* role;  // empty: none
    double layer;
  };
  // Dialogs keep layer 0, while menus, plain popups and tooltips go to layer 101. Only two cases
  // name a parent.
  const std::vector<Case> cases{
      {"{dialog}", {{"dialog", true}, {"transientFor", "{main}"}}, kWindowRoleDialog, 0},
      {"{modal}", {{"dialog", true}, {"modal", true}}, kWindowRoleModalDialog, 0},
      {"{menu}", {{"menu", true}, {"popup", true}, {"transientFor", "{main}"}}, kWindowRoleMenu, 101},
      {"{popup}", {{"popup", true}}, kWindowRolePopup, 101},
      {"{tip}", {{"tooltip", true}, {"popup", true}}, kWindowRoleTooltip, 101},
  };
  std::vector<std::string> list;
  for (const auto& c : cases) list.push_back(with(c.id, c.flags));
  // Pushed after every case, so `{main}` lies on top, in front of its dialog and menu.
  list.push_back(with("{main}", nlohmann::json::object(), true));  // on top of its dialog
  list.push_back(with("{dock}", nlohmann::json::object()));      // neither ordinary nor a popup
  server.update(report(list, "{main}"));
  const auto records = server.onScreenWindows();
  // `{dock}` is left out, so the list holds the five cases plus `{main}`.
  ASSERT_EQ(records.size(), cases.size() + 1);
  const double main = std::get<double>(records[0].number);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(records[0].role));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // `{main}` is at index 0 and the cases follow in reverse report order. With five cases, case 0
    // (`{dialog}`) is found at index 5.
    const auto& r = records[cases.size() - i];
    const auto& c = cases[i];
    EXPECT_EQ(std::get<std::string>(r.name), c.id);
    EXPECT_EQ(std::get<std::string>(r.role), c.role) << c.id;
    EXPECT_EQ(std::get<double>(r.layer), c.layer) << c.id;
    if (c.flags.contains("transientFor")) {
      // The parent's KWin id is resolved to its window number in the record.
      EXPECT_EQ(std::get<double>(r.transientFor), main) << c.id;
    } else {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(r.transientFor)) << c.id;
    }
  }
}

// The backdrop window is ours by pid and caption; another process's window
// with the same caption is not. Commands name KWin's ids, never our numbers.
TEST(KWinPanelStacker, AsksTheScriptByKWinsIdsAndFindsOurPanelByPidAndTitle) {
  KWinWindowServer server(KWinWindowServer::Layout{});
  // Two windows share this title, but only the one with pid 99 is the program's panel.
  const std::string title = "BRISVAL_NIMBRA_BACKDROP_0";
  server.update(report({window("{other}", 5, title, 0), window("{panel}", 99, title, 0),
                        window("{editor}", 7, "editor", 10)},
                       "{editor}"));
  WindowNumber editor = 0, panel = 0;
  for (const auto& v : server.view().windows) {
    if (v.window.id == "{editor}") editor = v.number;
    if (v.window.id == "{panel}") panel = v.number;
  }
  ASSERT_NE(editor, 0u);
  ASSERT_NE(panel, 0u);
  std::vector<std::string> sent;
  // The stacker sends commands through the callback, reads windows through `server`, and takes 99
  // as the program's pid.
  KWinPanelStacker stacker([&](std::string c) { sent.push_back(std::move(c)); }, server, 99);

  EXPECT_EQ(stacker.windowNumberOf(title), panel);
  // No window has this title, so the lookup gives 0.
  EXPECT_EQ(stacker.windowNumberOf("BRISVAL_NIMBRA_BACKDROP_1"), 0u);

  // 9999 is no window number of the server, so the call fails before any command is sent.
  EXPECT_FALSE(stacker.keepBelow(title, Rect{0, 0, 10, 10}, 9999)) << "an anchor KWin does not know";
  EXPECT_TRUE(sent.empty());

  // The frame is sent as given, each field a double, and the focus window goes by its KWin id, not
  // by its number.
  ASSERT_TRUE(stacker.keepBelow(title, Rect{1280, 0, 1920, 1080}, editor));
  stacker.release(title);
  ASSERT_EQ(sent.size(), 2u);
  const auto below = nlohmann::json::parse(sent[0]);
  EXPECT_EQ(below["op"], "below");
  EXPECT_EQ(below["focus"], "{editor}");
  EXPECT_EQ(below["title"], title);
  EXPECT_EQ(below["pid"], 99);
  EXPECT_EQ(below["frame"], (nlohmann::json{{"x", 1280.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 1080.0}}));
  // A release names only the title, with no pid, focus or frame.
  EXPECT_EQ(nlohmann::json::parse(sent[1]), (nlohmann::json{{"op", "release"}, {"title", title}}));
}

}  // namespace
}  // namespace nimbra::kwin
