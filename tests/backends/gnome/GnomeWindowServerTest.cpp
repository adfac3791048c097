#include <gtest/gtest.h>

#include "backends/gnome/GnomeWindowServer.h"

namespace nimbra::gnome {
namespace {

ShellWindow window(std::uint64_t id, std::uint32_t pid, Rect frame, bool minimised = false) {
  return ShellWindow{id, "w" + std::to_string(id), pid, "class", "", frame, minimised};
}

double number(const RawWindowRecord& r) { return std::get<double>(r.number); }

// The extension lists the backdrop (entry 0) where the shell stacks it; the
// core must find each shown panel exactly there, owned by this process.
TEST(GnomeWindowServer, TheBackdropStandsForTheShownPanelsWhereTheShellStacksIt) {
  ShellSnapshot s;
  s.windows.bottomToTop = {window(3, 30, {0, 0, 50, 50}), window(7, 70, {10, 20, 400, 300}),
                           ShellWindow{kBackdropEntry, "", 99, "", "", {0, 0, 1920, 720}, false},
                           window(8, 70, {5, 5, 10, 10}, true), window(9, 90, {-5, 40, 640, 480})};
  const std::vector<PanelEntry> panels{{kFirstPanelNumber, {0, 0, 1280, 720}},
                                       {kFirstPanelNumber + 1, {1280, 0, 640, 480}}};
  const auto records = windowRecords(s, panels, 1234);
  ASSERT_EQ(records.size(), 5u);  // the minimised window is not on screen
  EXPECT_EQ(number(records[0]), 9);
  EXPECT_EQ(number(records[1]), static_cast<double>(kFirstPanelNumber));
  EXPECT_EQ(number(records[2]), static_cast<double>(kFirstPanelNumber + 1));
  EXPECT_EQ(number(records[3]), 7);
  EXPECT_EQ(number(records[4]), 3);
  EXPECT_EQ(std::get<double>(records[1].ownerPID), 1234);
  EXPECT_EQ(std::get<double>(records[2].bounds->width), 640);
  EXPECT_EQ(std::get<double>(records[0].ownerPID), 90);
  EXPECT_EQ(std::get<std::string>(records[3].name), "w7");

  // No panel shown (or the backdrop not in the list): only windows.
  EXPECT_EQ(windowRecords(s, {}, 1234).size(), 3u);
  // Without a monitor nobody knows where screen space starts.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(records[3].bounds->x));
}

// Windows say where they are in screen space (the primary monitor's
// bottom-left at 0,0); the panels stay size only, so that they are never
// taken for the program's own windows to keep clear.
TEST(GnomeWindowServer, WindowsArePlacedInScreenSpaceAndPanelsAreNot) {
  ShellSnapshot s;
  s.monitors = {ShellMonitor{{1280, 0, 1920, 1080}, {1280, 32, 1920, 1048}}};
  s.windows.bottomToTop = {window(7, 70, {1380, 100, 400, 300}),
                           ShellWindow{kBackdropEntry, "", 99, "", "", {1280, 0, 1920, 1080}, false}};
  const auto records = windowRecords(s, {{kFirstPanelNumber, {0, 0, 1920, 1080}}}, 1234);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(records[0].bounds->x));
  EXPECT_EQ(std::get<double>(records[1].bounds->x), 100);
  EXPECT_EQ(std::get<double>(records[1].bounds->y), 1080 - 100 - 300);
}

TEST(GnomeWindowServer, MonitorsAreInScreenSpaceFromThePrimarysBottomLeft) {
  ShellSnapshot s;
  s.monitors = {ShellMonitor{{1280, 0, 1920, 1080}, {1280, 32, 1920, 1048}},
                ShellMonitor{{0, 200, 1280, 720}, {0, 200, 1280, 720}}};
  const auto screens = screensOf(s);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(screens[0].visibleFrame, (Rect{0, 0, 1920, 1048}));  // below the top bar
  EXPECT_EQ(screens[1].frame, (Rect{-1280, 160, 1280, 720}));
  // And back, as the panels' holes go to the shell.
  EXPECT_EQ(fromScreenSpace(s, Rect{-1280, 160, 100, 50}), (Rect{0, 870, 100, 50}));
  EXPECT_EQ(fromScreenSpace(s, toScreenSpace(s, Rect{1300, 40, 10, 20})), (Rect{1300, 40, 10, 20}));
}

}  // namespace
}  // namespace nimbra::gnome
