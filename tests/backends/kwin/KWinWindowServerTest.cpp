#include <gtest/gtest.h>

#include "backends/kwin/KWinSnapshot.h"
#include "backends/kwin/KWinWindowServer.h"

namespace nimbra::kwin {
namespace {


std::string window(const std::string& id, int pid, const std::string& caption, double x, bool normal = true,
                   bool minimized = false) {
  return R"({"id":")" + id + R"(","pid":)" + std::to_string(pid) + R"(,"caption":")" + caption +
         R"(","x":)" + std::to_string(x) + R"(,"y":20,"width":400,"height":300,"minimized":)" +
         (minimized ? "true" : "false") + R"(,"normal":)" + (normal ? "true" : "false") + "}";
}

KWinSnapshot report(const std::vector<std::string>& windows, const std::string& active) {
  std::string list;
  for (const auto& w : windows) list += (list.empty() ? "" : ",") + w;
  auto parsed = parseReport(R"({"why":"start","active":")" + active + R"(","constrain":true,"windows":[)" + list + "]}");
  EXPECT_TRUE(parsed.has_value());
  return parsed.value_or(KWinSnapshot{});
}

TEST(KWinReport, RefusesWhatIsNotAReportAndSkipsWindowsWithoutAnId) {
  for (const char* bad : {"", "[]", "{\"windows\":3}", "{\"why\":\"start\"}", "not json"}) {
    EXPECT_FALSE(parseReport(bad).has_value()) << bad;
  }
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
  auto records = server.onScreenWindows();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<std::string>(records[0].name), "B");
  EXPECT_EQ(std::get<std::string>(records[1].name), "A");
  EXPECT_EQ(std::get<double>(records[0].ownerPID), 11.0);
  const auto numberOfB = std::get<double>(records[0].number);
  const auto view = server.view();
  ASSERT_TRUE(view.active);
  EXPECT_EQ(static_cast<double>(*view.active), numberOfB);
  EXPECT_EQ(server.idOf(static_cast<WindowNumber>(numberOfB)), "{b}");

  // A restack keeps the numbers; a window that went loses its number for good.
  server.update(report({window("{b}", 11, "B", 300), window("{a}", 10, "A", 100)}, "{a}"));
  records = server.onScreenWindows();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<std::string>(records[0].name), "A");
  EXPECT_EQ(std::get<double>(records[1].number), numberOfB);
  double highest = 0;
  for (const auto& r : records) highest = std::max(highest, std::get<double>(r.number));
  server.update(report({window("{a}", 10, "A", 100)}, "{a}"));
  EXPECT_EQ(server.idOf(static_cast<WindowNumber>(numberOfB)), "");
  server.update(report({window("{a}", 10, "A", 100), window("{b}", 11, "B", 300)}, "{a}"));
  EXPECT_GT(std::get<double>(server.onScreenWindows()[0].number), highest) << "a number is never reused";
}

TEST(KWinWindowServer, FramesAreMeasuredFromThePrimaryOutputsTopLeft) {
  // The primary output starts right of another, lower one.
  KWinWindowServer server(KWinWindowServer::Layout{[] { return Point{1280, -100}; }, {}});
  server.update(report({window("{a}", 10, "A", 1430)}, ""));
  const auto view = server.view();
  ASSERT_EQ(view.windows.size(), 1u);
  EXPECT_EQ(view.windows[0].topLeftFrame, (Rect{150, 120, 400, 300}));
}

}  // namespace
}  // namespace nimbra::kwin
