/*
 * Places and raises the program's own windows on sway. A window is found by title among the tree's
 * windows whose pid is self_. A window may not be mapped yet when asked, so whenMapped() looks it
 * up again every kRetry on the main loop, up to kAttempts times, and then sends the command for
 * the found container id. waiting_ keeps the pending retry's handle for each (title, verb) pair.
 * place() first moves the frame inside the nearest visible workspace area.
 */
#include "backends/sway/SwayInterfaceWindows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace nimbra::sway {

namespace {

using namespace std::chrono_literals;

// With 100 attempts 10 ms apart, a window gets about one second to appear.
constexpr auto kRetry = 10ms;
constexpr int kAttempts = 100;

// Zero inside the area; for an area spanning x 0 to 100, a point at x 150 and inside vertically is
// 50 away.
double distanceTo(const Rect& area, double x, double y) {
  const double dx = std::max({area.minX() - x, 0.0, x - area.maxX()});
  const double dy = std::max({area.minY() - y, 0.0, y - area.maxY()});
  return std::hypot(dx, dy);
}

// Example: start 90, length 30, area 0 to 100 gives min(90, 70) = 70; a window longer than the
// area ends up at the area's start, because the outer max wins.
double clampAxis(double start, double length, double areaStart, double areaLength) {
  return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

// Hidden workspaces and those without a rect object are skipped; missing rect fields read as 0.
std::vector<Rect> visibleWorkAreas(std::string_view workspacesJson) {
  std::vector<Rect> areas;
  const auto list = nlohmann::json::parse(workspacesJson, nullptr, false);
  if (!list.is_array()) return areas;
  for (const auto& w : list) {
    if (!w.is_object() || w.value("visible", false) != true) continue;
    const auto r = w.find("rect");
    if (r == w.end() || !r->is_object()) continue;
    areas.push_back(Rect{r->value("x", 0.0), r->value("y", 0.0), r->value("width", 0.0),
                         r->value("height", 0.0)});
  }
  return areas;
}

// Nearness is measured from the frame's top-left corner; with equal distances the first area wins,
// and with no areas the frame is returned unchanged.
Rect keepInside(Rect frame, const std::vector<Rect>& areas) {
  const Rect* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& a : areas) {
    const double d = distanceTo(a, frame.x, frame.y);
    if (d < best) {
      best = d;
      nearest = &a;
    }
  }
  if (!nearest) return frame;
  frame.x = clampAxis(frame.x, frame.width, nearest->x, nearest->width);
  frame.y = clampAxis(frame.y, frame.height, nearest->y, nearest->height);
  return frame;
}

// The first window matching both the process and the exact title wins.
std::optional<std::int64_t> ownWindow(const SwayTree& tree, ProcessID pid, std::string_view title) {
  for (const auto& w : tree.windows) {
    if (w.pid == pid && w.title == title) return w.id;
  }
  return std::nullopt;
}

// The rule applies to every window this process maps later; its reply is ignored.
SwayInterfaceWindows::SwayInterfaceWindows(SwayIpc& ipc, MainLoop& loop, ProcessID self)
    : ipc_(ipc), loop_(loop), self_(self) {
  // Floating from the moment they map: a window tiled first is configured to
  // its tile's size, which Qt takes, and keeps it when it floats later.
  (void)ipc_.request(message::runCommand,
                     "for_window [pid=" + std::to_string(self_) + "] floating enable");
}

void SwayInterfaceWindows::place(const std::string& title, Rect frame, bool frameless) {
  auto workspaces = ipc_.request(message::getWorkspaces);
  // If the workspaces cannot be read, the frame is used unclamped.
  if (workspaces) frame = keepInside(frame, visibleWorkAreas(*workspaces));
  // Coordinates are rounded to whole pixels, e.g. 10.5 becomes 11.
  const std::string commands =
      std::string(frameless ? "floating enable, border none" : "floating enable") +
      ", move absolute position " + std::to_string(std::lround(frame.x)) + " " +
      std::to_string(std::lround(frame.y));
  // The command text is fixed now and sent only once the window is found.
  whenMapped(
      title, "place",
      [commands](std::int64_t id) { return "[con_id=" + std::to_string(id) + "] " + commands; },
      kAttempts);
}

void SwayInterfaceWindows::raise(const std::string& title) {
  whenMapped(
      title, "raise", [](std::int64_t id) { return "[con_id=" + std::to_string(id) + "] focus"; },
      kAttempts);
}

std::optional<std::int64_t> SwayInterfaceWindows::find(std::string_view title) {
  auto json = ipc_.request(message::getTree);
  if (!json) return std::nullopt;
  auto tree = parseTree(*json);
  if (!tree) return std::nullopt;
  return ownWindow(*tree, self_, title);
}

void SwayInterfaceWindows::whenMapped(std::string title, std::string verb, Command command,
                                      int attemptsLeft) {
  // Removes this pair's pending retry, which may be the very call now running, before trying
  // again.
  waiting_.erase({title, verb});
  if (auto id = find(title)) {
    (void)ipc_.request(message::runCommand, command(*id));
    return;
  }
  // With kAttempts at 100, at most 100 lookups happen; a lost socket stops the retries at once.
  if (attemptsLeft <= 1 || ipc_.isLost()) return;
  auto& slot = waiting_[{title, verb}];
  // Each retry carries one attempt fewer, and the handle is kept in waiting_ under this pair.
  slot = loop_.schedule(kRetry, [this, title, verb, command, attemptsLeft] {
    whenMapped(title, verb, command, attemptsLeft - 1);
  });
}

}  // namespace nimbra::sway
