// The program on a private Xvfb with openbox and picom, measured as a user
// would feel it. Run by hand; prints figures only.
//
// - Idle processor use: the backdrop on below a locked window, nothing
//   moving, for SECONDS (default 60), as a share of one core, in the
//   stationary and in the compatibility mode.
// - Compatibility mode: the time from a window move to its hole following
//   (p50/p95 over MOVES, default 100), both ends on the X server's clock:
//   the move is stamped as the server handles it, the hole by the server
//   time of the ShapeNotify that cleared the window's middle.
//
// - Fades under picom: the frames per second of each fade of the backdrop
//   switched off and on ROUNDS times (default 20), what fading costs beyond
//   the switching, and the idle use afterwards, in both modes.
//
//   x11_program [--seconds N] [--moves N] [--rounds N]

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FadeBench.h"
#include "ProgramProbe.h"
#include "ServerStamp.h"
#include "XFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nimbra::x11::testing::Child;
using nimbra::x11::testing::waitUntil;
using nimbra::x11::testing::XSession;
using namespace nimbra::bench;

void idleProcessorUse(double seconds, bool compatibility) {
  auto session = XSession::start({.compositor = true});
  if (!session) return void(std::fprintf(stderr, "no X session: %s\n", session.error().c_str()));
  auto editor = (*session)->window(
      {"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  const auto config = freshConfig("idle", compatibility ? "{\"compatibilityMode\": true}" : "{}");
  auto program = startProgram(**session);
  const char* active =
      compatibility ? "status: Compatibility mode" : "status: Background effect active";
  if (!program->waitLine(active, 10000ms)) {
    std::fprintf(stderr, "the backdrop never became active\n");
    return;
  }
  std::this_thread::sleep_for(1s);  // past start-up
  const double before = processSeconds(program->pid());
  const long sleptBefore = wakeUps(program->pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double used = processSeconds(program->pid()) - before;
  const long woke = wakeUps(program->pid()) - sleptBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "idle, backdrop on, %s, %.0f s: %.3f s of processor = %.3f %% of one core (goal <= 0.05 "
      "%%), %.0f wake-ups per minute\n",
      compatibility ? "compatibility" : "stationary", wall, used, 100.0 * used / wall,
      60.0 * double(woke) / wall);
  program->stop();
  std::filesystem::remove_all(config);
  (void)editor;
}

// The panel's bounding shape leaves (x, y) clear.
bool clearAt(xcb_connection_t* c, xcb_window_t panel, int x, int y) {
  auto reply = xcb_shape_get_rectangles_reply(
      c, xcb_shape_get_rectangles(c, panel, XCB_SHAPE_SK_BOUNDING), nullptr);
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
    auto attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    if (attrs && attrs->override_redirect && attrs->map_state == XCB_MAP_STATE_VIEWABLE) {
      auto shape =
          xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, children[i]), nullptr);
      if (shape && shape->bounding_shaped) found = children[i];
      std::free(shape);
    }
    std::free(attrs);
  }
  std::free(tree);
  return found;
}

// Waits for the ShapeNotify after which the panel leaves (x, y) clear; its
// server time. The shape is read when the event is handled, so a later
// change that already landed can date the hole a little early.
std::optional<xcb_timestamp_t> holeAt(xcb_connection_t* c, nimbra::bench::ServerStamp& stamp,
                                      std::optional<xcb_timestamp_t>& moved, xcb_window_t panel,
                                      int x, int y) {
  const std::uint8_t shapeNotify = static_cast<std::uint8_t>(
      xcb_get_extension_data(c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY);
  const auto deadline = Clock::now() + 2s;
  while (Clock::now() < deadline) {
    auto* event = nimbra::bench::nextEvent(c, 100ms);
    if (!event) continue;
    std::optional<xcb_timestamp_t> cleared;
    if (auto time = stamp.answer(*event)) moved = time;
    if ((event->response_type & 0x7f) == shapeNotify) {
      const auto* notify = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
      if (notify->affected_window == panel && notify->shape_kind == XCB_SHAPE_SK_BOUNDING &&
          clearAt(c, panel, x, y)) {
        cleared = notify->server_time;
      }
    }
    std::free(event);
    if (cleared) return cleared;
  }
  return std::nullopt;
}

void holeFollowing(int moves) {
  auto session = XSession::start({.compositor = true});
  if (!session) return void(std::fprintf(stderr, "no X session: %s\n", session.error().c_str()));
  auto editor = (*session)->window(
      {"--title", "notes.txt", "--class", "editor", "--geometry", "600x400+100+100"});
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
  nimbra::bench::ServerStamp stamp(c);
  xcb_shape_select_input(c, panel, 1);
  xcb_flush(c);

  std::vector<double> ms;
  int missed = 0;
  for (int i = 0; i < moves; ++i) {
    // Each new middle lies outside the hole the window leaves.
    const int x = 100 + (i % 2) * 500, y = 100 + (i % 3) * 100;
    const std::uint32_t where[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    std::optional<xcb_timestamp_t> moved;
    xcb_configure_window(c, editor->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, where);
    stamp.request();
    xcb_flush(c);
    const auto cleared = holeAt(c, stamp, moved, panel, x + 300, y + 200);
    if (cleared && moved) {
      ms.push_back(static_cast<double>(static_cast<std::int32_t>(*cleared - *moved)));
    } else {
      ++missed;
    }
    std::this_thread::sleep_for(50ms);  // apart, so each move is a move of its own
  }
  std::ranges::sort(ms);
  if (ms.empty()) return void(std::printf("the hole never followed a move\n"));
  auto at = [&](double q) {
    return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1) + 0.5)];
  };
  std::printf(
      "hole follows a moved window (compatibility): p50 %.0f ms, p95 %.0f ms, max %.0f ms over %zu "
      "moves, "
      "%d missed (goal p95 <= 33 ms; X server clock, 1 ms steps)\n",
      at(0.5), at(0.95), ms.back(), ms.size(), missed);
  xcb_disconnect(c);
  program->stop();
  std::filesystem::remove_all(config);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  int moves = 100;
  int rounds = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);
    if (std::string(argv[i]) == "--moves") moves = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  holeFollowing(moves);
  idleProcessorUse(seconds, false);
  idleProcessorUse(seconds, true);
  fadeFigures(rounds, std::min(seconds, 10.0), false);
  fadeFigures(rounds, std::min(seconds, 10.0), true);
  return 0;
}
