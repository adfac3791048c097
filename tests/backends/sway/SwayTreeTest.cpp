// sway's layout tree read into windows: recorded trees of sway 1.12 (the
// rig's) and small hand-made ones for what the rig does not show (Xwayland,
// two outputs, several workspaces, the scratchpad).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backends/sway/SwayTree.h"
#include "backends/wayland/CompositorWindowServer.h"
#include "tracking/RawFields.h"

namespace nimbra::sway {
namespace {

// Reads a recorded tree from the NIMBRA_SWAY_TREES folder; a missing file yields an empty string,
// which the check on an empty json field catches before parsing.
std::string recorded(const std::string& name) {
  std::ifstream in(std::string(NIMBRA_SWAY_TREES) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One window's expected fields, compared one by one against what parseTree produced.
struct Expected {
  std::int64_t id;
  std::optional<ProcessID> pid;
  std::optional<std::string> title;
  Rect frame;
  bool floating;
  bool visible;
  bool focused;
};

// One tree with its expected windows in front-to-back order, the id of the focused window, and the
// outputs it reports.
struct TreeCase {
  const char* name;
  std::string json;
  std::vector<Expected> windows;  // front to back
  std::optional<std::int64_t> focused;
  std::vector<wayland::OutputGeometry> outputs;
};

// Two outputs side by side; on the first, workspace "1" is shown and "2" is
// not; an Xwayland window floats above a Wayland one; a window waits in the
// scratchpad.
const char* kHandMade = R"({
  "id": 1, "type": "root", "name": "root", "rect": {"x":0,"y":0,"width":3200,"height":1080},
  "deco_rect": {"x":0,"y":0,"width":0,"height":0},
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "rect": {"x":0,"y":0,"width":3200,"height":1080},
     "nodes": [{"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "nodes": [],
       "floating_nodes": [{"id": 40, "type": "floating_con", "name": "stashed", "pid": 400, "app_id": "notes",
         "visible": false, "focused": false, "rect": {"x":10,"y":10,"width":300,"height":200},
         "deco_rect": {"x":0,"y":0,"width":0,"height":0}, "nodes": [], "floating_nodes": []}]}],
     "floating_nodes": []},
    {"id": 3, "type": "output", "name": "DP-1", "active": true, "scale": 1.0, "current_workspace": "1",
     "rect": {"x":0,"y":0,"width":1920,"height":1080}, "floating_nodes": [],
     "nodes": [
       {"id": 5, "type": "workspace", "name": "2", "rect": {"x":0,"y":0,"width":1920,"height":1080},
        "floating_nodes": [],
        "nodes": [{"id": 11, "type": "con", "name": "elsewhere", "pid": 110, "app_id": "editor",
          "visible": false, "focused": false, "rect": {"x":0,"y":0,"width":1920,"height":1080},
          "deco_rect": {"x":0,"y":0,"width":0,"height":0}, "nodes": [], "floating_nodes": []}]},
       {"id": 4, "type": "workspace", "name": "1", "rect": {"x":0,"y":0,"width":1920,"height":1080},
        "nodes": [{"id": 12, "type": "con", "name": "tiled", "pid": 120, "app_id": "term",
          "visible": true, "focused": false, "rect": {"x":0,"y":30,"width":1920,"height":1050},
          "deco_rect": {"x":0,"y":0,"width":1920,"height":30}, "nodes": [], "floating_nodes": []}],
        "floating_nodes": [
          {"id": 13, "type": "floating_con", "name": "lower", "pid": 130, "app_id": "viewer",
           "visible": true, "focused": false, "rect": {"x":100,"y":130,"width":500,"height":400},
           "deco_rect": {"x":100,"y":100,"width":500,"height":30}, "nodes": [], "floating_nodes": []},
          {"id": 14, "type": "floating_con", "name": "xterm", "pid": 140, "app_id": null,
           "shell": "xwayland", "window": 6291462, "window_properties": {"class": "XTerm", "instance": "xterm"},
           "visible": true, "focused": true, "rect": {"x":300,"y":230,"width":600,"height":300},
           "deco_rect": {"x":300,"y":200,"width":600,"height":30}, "nodes": [], "floating_nodes": []}]}]},
    {"id": 6, "type": "output", "name": "HDMI-A-1", "active": true, "scale": 2.0, "current_workspace": "3",
     "rect": {"x":1920,"y":0,"width":1280,"height":720}, "floating_nodes": [],
     "nodes": [{"id": 7, "type": "workspace", "name": "3", "rect": {"x":1920,"y":0,"width":1280,"height":720},
       "floating_nodes": [],
       "nodes": [{"id": 15, "type": "con", "name": "right", "pid": 150, "app_id": "browser",
         "visible": true, "focused": false, "rect": {"x":1920,"y":0,"width":1280,"height":720},
         "deco_rect": {"x":0,"y":0,"width":0,"height":0}, "nodes": [], "floating_nodes": []}]}]},
    {"id": 8, "type": "output", "name": "DP-2", "active": false, "rect": {"x":0,"y":0,"width":0,"height":0},
     "nodes": [], "floating_nodes": []}
  ],
  "floating_nodes": []
})";

// A tiled window made full screen while another floats: sway draws the
// full-screen one above the floating one.
const char* kFullScreen = R"({
  "id": 1, "type": "root", "name": "root", "rect": {"x":0,"y":0,"width":1280,"height":720},
  "nodes": [
    {"id": 3, "type": "output", "name": "HEADLESS-1", "active": true, "scale": 1.0, "current_workspace": "1",
     "rect": {"x":0,"y":0,"width":1280,"height":720}, "floating_nodes": [],
     "nodes": [{"id": 4, "type": "workspace", "name": "1", "rect": {"x":0,"y":0,"width":1280,"height":720},
       "nodes": [{"id": 12, "type": "con", "name": "video", "pid": 120, "app_id": "player",
         "fullscreen_mode": 1, "visible": true, "focused": false, "rect": {"x":0,"y":0,"width":1280,"height":720},
         "deco_rect": {"x":0,"y":0,"width":0,"height":0}, "nodes": [], "floating_nodes": []},
         {"id": 16, "type": "con", "name": "beside", "pid": 160, "app_id": "term",
         "fullscreen_mode": 0, "visible": false, "focused": false, "rect": {"x":640,"y":0,"width":640,"height":720},
         "deco_rect": {"x":0,"y":0,"width":0,"height":0}, "nodes": [], "floating_nodes": []}],
       "floating_nodes": [{"id": 13, "type": "floating_con", "name": "float", "pid": 130, "app_id": "viewer",
         "fullscreen_mode": 0, "visible": true, "focused": true, "rect": {"x":100,"y":100,"width":500,"height":400},
         "deco_rect": {"x":0,"y":0,"width":0,"height":0}, "nodes": [], "floating_nodes": []}]}]}
  ],
  "floating_nodes": []
})";

// In kHandMade, a window's frame includes its title bar. For xterm, the rect {300,230,600,300}
// joined with the deco {300,200,600,30} gives {300,200,600,330}; for tiled, {0,30,1920,1050} with
// {0,0,1920,30} gives {0,0,1920,1080}. The expected order puts the later floating window first (14
// before 13), then the tiled one, then the other output's window, then the scratchpad, then the
// hidden workspace. The outputs list leaves out __i3 and the inactive DP-2, and it keeps each
// output's scale.
std::vector<TreeCase> treeCases() {
  return {
      // Two tiled side by side, one floating over them; no title bars.
      {"recorded floating over tiled",
       recorded("floating-and-tiled.json"),
       {{6, 15972, "second", {292, 113, 696, 494}, true, true, false},
        {5, 15945, "foot", {0, 0, 640, 720}, false, true, false},
        {7, 16155, "third", {640, 0, 640, 720}, false, true, true}},
       7,
       {{"HEADLESS-1", {0, 0, 1280, 720}, 1}}},
      // Title bars: a tiled window's above its rect, two tabs sharing their
      // parent's header (the hidden tab not visible), a floating window's
      // measured from the workspace.
      {"recorded title bars and tabs",
       recorded("title-bars-and-tabs.json"),
       {{9, 16872, "four", {100, 50, 700, 521}, true, true, true},
        {5, 16795, "one", {0, 0, 640, 720}, false, true, false},
        {6, 16815, "two", {640, 0, 640, 720}, false, false, false},
        {8, 16844, "three", {640, 0, 640, 720}, false, true, false}},
       9,
       {{"HEADLESS-1", {0, 0, 1280, 720}, 1}}},
      {"hand-made outputs, workspaces, Xwayland, scratchpad",
       kHandMade,
       {{14, 140, "xterm", {300, 200, 600, 330}, true, true, true},
        {13, 130, "lower", {100, 100, 500, 430}, true, true, false},
        {12, 120, "tiled", {0, 0, 1920, 1080}, false, true, false},
        {15, 150, "right", {1920, 0, 1280, 720}, false, true, false},
        {40, 400, "stashed", {10, 10, 300, 200}, true, false, false},
        {11, 110, "elsewhere", {0, 0, 1920, 1080}, false, false, false}},
       14,
       {{"DP-1", {0, 0, 1920, 1080}, 1}, {"HDMI-A-1", {1920, 0, 1280, 720}, 2}}},
      {"hand-made full screen above floating",
       kFullScreen,
       {{12, 120, "video", {0, 0, 1280, 720}, false, true, false},
        {13, 130, "float", {100, 100, 500, 400}, true, true, true},
        {16, 160, "beside", {640, 0, 640, 720}, false, false, false}},
       13,
       {{"HEADLESS-1", {0, 0, 1280, 720}, 1}}},
  };
}

// The ASSERT on the count stops the loop before it could index past either vector.
TEST(SwayTree, WindowsOrderFramesAndFocusOfEachTree) {
  for (const auto& c : treeCases()) {
    SCOPED_TRACE(c.name);
    // An empty json field means the recorded file could not be read.
    ASSERT_FALSE(c.json.empty());
    const auto tree = parseTree(c.json);
    ASSERT_TRUE(tree) << tree.error();
    ASSERT_EQ(tree->windows.size(), c.windows.size());
    for (std::size_t i = 0; i < c.windows.size(); ++i) {
      const auto& got = tree->windows[i];
      const auto& want = c.windows[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(got.id, want.id);
      EXPECT_EQ(got.pid, want.pid);
      EXPECT_EQ(got.title, want.title);
      EXPECT_EQ(got.frame, want.frame);
      EXPECT_EQ(got.floating, want.floating);
      EXPECT_EQ(got.visible, want.visible);
      EXPECT_EQ(got.focused, want.focused);
    }
    // focused holds the container id of the focused window, for example 14 for the Xwayland window
    // in kHandMade.
    EXPECT_EQ(tree->focused, c.focused);
    EXPECT_EQ(tree->outputs, c.outputs);
  }
}

// In kHandMade, windows[0] is the focused floating Xwayland window, whose app_id is null and whose
// window_properties carry the class. windows[1] is a Wayland floating window that has an app_id
// and no class.
TEST(SwayTree, XwaylandWindowsCarryTheirClassWaylandOnesTheirAppId) {
  const auto tree = parseTree(kHandMade);
  ASSERT_TRUE(tree);
  const auto& xterm = tree->windows[0];
  EXPECT_TRUE(xterm.xwayland);
  EXPECT_EQ(xterm.x11Class, "XTerm");
  EXPECT_EQ(xterm.appId, std::nullopt);
  const auto& viewer = tree->windows[1];
  EXPECT_FALSE(viewer.xwayland);
  EXPECT_EQ(viewer.appId, "viewer");
  EXPECT_EQ(viewer.x11Class, std::nullopt);
}

// windowRecords keeps only visible windows. Tab 6 has visible false and is dropped, leaving
// containers 9, 5 and 8 in front-to-back order. The record's number carries the container id,
// layer is 0, alpha is left unset, and the size is that of the frame including the title bar (700
// by 521).
TEST(SwayTree, RecordsListTheVisibleWindowsWithIdPidTitleAndFrameSize) {
  const auto tree = parseTree(recorded("title-bars-and-tabs.json"));
  ASSERT_TRUE(tree);
  const auto records = wayland::windowRecords(*tree);
  std::vector<std::int64_t> ids;
  for (const auto& r : records) ids.push_back(*RawFields::integer<std::int64_t>(r.number));
  EXPECT_EQ(ids, (std::vector<std::int64_t>{9, 5, 8}));  // the hidden tab left out
  EXPECT_EQ(RawFields::number(records[0].ownerPID), 16872);
  EXPECT_EQ(RawFields::number(records[0].layer), 0);
  EXPECT_EQ(RawFields::text(records[0].name), "four");
  ASSERT_TRUE(records[0].bounds);
  EXPECT_EQ(RawFields::number(records[0].bounds->width), 700);
  EXPECT_EQ(RawFields::number(records[0].bounds->height), 521);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(records[0].alpha));
}

// In kFullScreen, "beside" is not visible, so two records remain, with the full-screen video ahead
// of the floating window. The float's rect {100,100,500,400} on a 720-high output becomes y = 720
// - 100 - 400 = 220 in screen space. fullScreen follows fullscreen_mode.
TEST(SwayTree, RecordsSayWhereEachWindowIsAndWhetherSwayMadeItFullScreen) {
  const auto tree = parseTree(kFullScreen);
  ASSERT_TRUE(tree) << tree.error();
  const auto records = wayland::windowRecords(*tree);
  ASSERT_EQ(records.size(), 2u);
  // Screen space: the primary output's bottom-left corner at 0,0, y up.
  const auto where = [](const RawWindowRecord& r) {
    return Rect{*RawFields::number(r.bounds->x), *RawFields::number(r.bounds->y),
                *RawFields::number(r.bounds->width), *RawFields::number(r.bounds->height)};
  };
  EXPECT_EQ(where(records[0]), (Rect{0, 0, 1280, 720}));
  EXPECT_EQ(RawFields::number(records[0].fullScreen), 1);
  EXPECT_EQ(where(records[1]), (Rect{100, 220, 500, 400}));
  EXPECT_EQ(RawFields::number(records[1].fullScreen), 0);
}

// Window 3 has no pid, no rect and a numeric name, so its pid and title stay empty and its frame
// is a default Rect. Window 4's pid of -1 is also dropped, while its rect is kept. The records
// then leave ownerPID and name unset rather than filling in a value.
TEST(SwayTree, OddFieldsAreLeftOutNotGuessed) {
  // A view without pid (a window sway could not tell the client of), a
  // negative pid, missing rects and a non-string title.
  const auto tree = parseTree(R"({"type": "root", "nodes": [
    {"type": "output", "name": "X", "current_workspace": "w", "rect": {"x":0,"y":0,"width":800,"height":600},
     "nodes": [{"type": "workspace", "name": "w", "nodes": [
       {"id": 3, "type": "con", "app_id": "a", "visible": true, "name": 7},
       {"id": 4, "type": "con", "pid": -1, "app_id": "b", "visible": true, "name": "b",
        "rect": {"x":1,"y":2,"width":30,"height":40}}]}]}]})");
  ASSERT_TRUE(tree) << tree.error();
  ASSERT_EQ(tree->windows.size(), 2u);
  EXPECT_EQ(tree->windows[0].pid, std::nullopt);
  EXPECT_EQ(tree->windows[0].title, std::nullopt);
  EXPECT_EQ(tree->windows[0].frame, (Rect{}));
  EXPECT_EQ(tree->windows[1].pid, std::nullopt);
  EXPECT_EQ(tree->windows[1].frame, (Rect{1, 2, 30, 40}));
  const auto records = wayland::windowRecords(*tree);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(records[0].ownerPID));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(records[0].name));
}

// Empty text, truncated JSON, an array, an object that is not the root node, and null must all be
// rejected.
TEST(SwayTree, WhatIsNotATreeIsAnError) {
  for (const char* text : {"", "{", "[]", R"({"type": "con"})", "null"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseTree(text));
  }
}

// unite returns the rectangle covering both inputs, and a zero-size title bar leaves the frame
// unchanged. For the second case the union runs from the bar's top at y 0 down to the frame's
// bottom at 20 + 40 = 60, which gives height 60.
TEST(SwayTree, EmptyTitleBarAddsNothingToTheFrame) {
  EXPECT_EQ(unite({10, 20, 30, 40}, {0, 0, 0, 0}), (Rect{10, 20, 30, 40}));
  EXPECT_EQ(unite({10, 20, 30, 40}, {10, 0, 30, 20}), (Rect{10, 0, 30, 60}));
}

}  // namespace
}  // namespace nimbra::sway
