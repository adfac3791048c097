// The program on a private Xvfb with openbox and picom, measured as a user
// would feel it. Run by hand; prints figures only.
//
// - Idle processor use: the backdrop on below a locked window, nothing
//   moving, for SECONDS (default 60), as a share of one core.
// - Compatibility mode: the time from a window move to its hole following,
//   read off the panel's shape (p50/p95 over 40 moves).
//
//   x11_program [--seconds N]

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nimbra::x11::testing::Child;
using nimbra::x11::testing::XSession;
using nimbra::x11::testing::waitUntil;

// User plus system time of `pid` so far, in seconds.
double processSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::filesystem::path freshConfig(const char* name, const std::string& settings) {
  auto dir = std::filesystem::temp_directory_path() / (std::string("nimbra-bench-") + name + "-" +
                                                       std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "com.brisval.nimbra.json") << settings;
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  // Its own runtime folder too, so the program never hands over to an
  // instance the user may be running.
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  return dir;
}

std::unique_ptr<Child> startProgram(XSession& session) {
  auto child = Child::spawn({NIMBRA_PROGRAM, "--backend", "x11"}, session.display(), true);
  if (!child) {
    std::fprintf(stderr, "cannot start the program: %s\n", child.error().c_str());
    std::exit(1);
  }
  return std::move(*child);
}

void idleProcessorUse(double seconds) {
  auto session = XSession::start({.compositor = true});
  if (!session) return void(std::fprintf(stderr, "no X session: %s\n", session.error().c_str()));
  auto editor = (*session)->window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  const auto config = freshConfig("idle", "{}");
  auto program = startProgram(**session);
  if (!program->waitLine("status: Background effect active", 10000ms)) {
    std::fprintf(stderr, "the backdrop never became active\n");
    return;
  }
  std::this_thread::sleep_for(1s);  // past start-up
  const double before = processSeconds(program->pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double used = processSeconds(program->pid()) - before;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("idle, backdrop on, %.0f s: %.3f s of processor = %.3f %% of one core (goal <= 0.3 %%)\n",
              wall, used, 100.0 * used / wall);
  program->stop();
  std::filesystem::remove_all(config);
  (void)editor;
}

// The panel's bounding shape leaves (x, y) clear.
bool clearAt(xcb_connection_t* c, xcb_window_t panel, int x, int y) {
  auto reply = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, panel, XCB_SHAPE_SK_BOUNDING), nullptr);
  if (!reply) return false;
  const auto* r = xcb_shape_get_rectangles_rectangles(reply);
  const int n = xcb_shape_get_rectangles_rectangles_length(reply);
  bool covered = false;
  for (int i = 0; i < n && !covered; ++i) {
    covered = x >= r[i].x && x < r[i].x + r[i].width && y >= r[i].y && y < r[i].y + r[i].height;
  }
  std::free(reply);
  return !covered;
}

xcb_window_t findPanel(xcb_connection_t* c, xcb_window_t root) {
  auto tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  const auto* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    auto attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    if (attrs && attrs->override_redirect && attrs->map_state == XCB_MAP_STATE_VIEWABLE) {
      auto shape = xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, children[i]), nullptr);
      if (shape && shape->bounding_shaped) found = children[i];
      std::free(shape);
    }
    std::free(attrs);
  }
  std::free(tree);
  return found;
}

void holeFollowing() {
  auto session = XSession::start({.compositor = true});
  if (!session) return void(std::fprintf(stderr, "no X session: %s\n", session.error().c_str()));
  auto editor = (*session)->window({"--title", "notes.txt", "--class", "editor", "--geometry", "600x400+100+100"});
  const auto config = freshConfig("holes", "{\"compatibilityMode\": true}");
  auto program = startProgram(**session);
  if (!program->waitLine("status: Compatibility mode", 10000ms)) {
    std::fprintf(stderr, "compatibility mode never started\n");
    return;
  }
  xcb_connection_t* c = xcb_connect((*session)->display().c_str(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_window_t panel = 0;
  waitUntil([&] { return (panel = findPanel(c, root)) != 0; });
  if (!panel) return void(std::fprintf(stderr, "no shaped panel found\n"));

  std::vector<double> ms;
  for (int i = 0; i < 40; ++i) {
    const int x = 100 + (i % 2) * 500, y = 100 + (i % 3) * 100;
    const std::uint32_t where[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    const auto t0 = Clock::now();
    xcb_configure_window(c, editor->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, where);
    xcb_flush(c);
    // The middle of the window's new place.
    if (waitUntil([&] { return clearAt(c, panel, x + 300, y + 200); }, 2000ms)) {
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::this_thread::sleep_for(50ms);
  }
  std::ranges::sort(ms);
  if (ms.empty()) return void(std::printf("the hole never followed a move\n"));
  auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
  std::printf("hole follows a moved window: p50 %.1f ms, p95 %.1f ms over %zu moves (goal p95 <= 50 ms)\n",
              at(0.5), at(0.95), ms.size());
  xcb_disconnect(c);
  program->stop();
  std::filesystem::remove_all(config);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);
  }
  holeFollowing();
  idleProcessorUse(seconds);
  return 0;
}
