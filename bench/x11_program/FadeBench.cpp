#include "FadeBench.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProbe.h"
#include "ServerStamp.h"
#include "XFixture.h"

namespace nimbra::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using x11::testing::XSession;

constexpr double kFadeSeconds = 0.2;  // how long the program's fades last

// The frames of one fade as the X server handled them: the times at which
// one panel's opacity changed.
struct FadeFrames {
  std::vector<xcb_timestamp_t> times;
  double span() const { return times.size() < 2 ? 0.0 : double(times.back() - times.front()); }
  double perSecond() const { return span() > 0 ? 1000.0 * double(times.size() - 1) / span() : 0.0; }
};

// Watches every window created on the display for opacity changes. Made
// before the program starts, so that its panels are watched from birth.
class OpacityWatch {
 public:
  explicit OpacityWatch(const std::string& display)
      : c_(xcb_connect(display.c_str(), nullptr)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, &mask);
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, 22, "_NET_WM_WINDOW_OPACITY"), nullptr);
    opacity_ = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    xcb_flush(c_);
  }
  ~OpacityWatch() { xcb_disconnect(c_); }
  OpacityWatch(const OpacityWatch&) = delete;
  OpacityWatch& operator=(const OpacityWatch&) = delete;

  // The opacity changes of the first window that changed within `window`
  // (the window manager's frame may echo the same changes; one is enough).
  FadeFrames collect(std::chrono::milliseconds window) {
    FadeFrames frames;
    std::optional<xcb_window_t> panel;
    const auto deadline = Clock::now() + window;
    while (Clock::now() < deadline) {
      auto* event = nextEvent(c_, 20ms);
      if (!event) continue;
      const auto type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
        xcb_change_window_attributes(c_, created->window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
      } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (changed->atom == opacity_ && panel.value_or(changed->window) == changed->window) {
          panel = changed->window;
          frames.times.push_back(changed->time);
        }
      }
      std::free(event);
    }
    return frames;
  }

 private:
  xcb_connection_t* c_;
  xcb_atom_t opacity_ = XCB_NONE;
};

struct Switches {
  std::vector<FadeFrames> fades;
  std::vector<double> processor;  // the program's processor seconds for each switch
  double idle = 0;                // its share of one core while still afterwards, in %
};

// ROUNDS times the backdrop off and on again through the command line.
Switches switchBackAndForth(int rounds, bool animations, bool compatibility, double idleSeconds) {
  Switches result;
  auto session = XSession::start({.compositor = true});
  if (!session) {
    std::fprintf(stderr, "no X session: %s\n", session.error().c_str());
    return result;
  }
  auto editor = (*session)->window(
      {"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  OpacityWatch watch((*session)->display());
  const std::string settings = std::string("{\"animations\": ") + (animations ? "true" : "false") +
                               ", \"compatibilityMode\": " + (compatibility ? "true" : "false") + "}";
  const auto config = freshConfig("fades", settings);
  auto program = startProgram(**session);
  const char* active =
      compatibility ? "status: Compatibility mode" : "status: Background effect active";
  if (!program->waitLine(active, 10000ms)) {
    std::fprintf(stderr, "the backdrop never became active\n");
    return result;
  }
  watch.collect(1000ms);  // the first fade in, and past start-up
  for (int i = 0; i < rounds; ++i) {
    for (const char* command : {"--off", "--on"}) {
      const double before = runSeconds(program->pid());
      (*session)->run({NIMBRA_PROGRAM, command});
      result.fades.push_back(watch.collect(500ms));
      result.processor.push_back(runSeconds(program->pid()) - before);
    }
  }
  std::this_thread::sleep_for(1s);
  const double still = runSeconds(program->pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  result.idle = 100.0 * (runSeconds(program->pid()) - still) / wall;
  program->stop();
  std::filesystem::remove_all(config);
  (void)editor;
  return result;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::ranges::sort(v);
  return v[v.size() / 2];
}

}  // namespace

void fadeFigures(int rounds, double idleSeconds, bool compatibility) {
  const auto fading = switchBackAndForth(rounds, true, compatibility, idleSeconds);
  const auto plain = switchBackAndForth(rounds, false, compatibility, 1.0);
  std::vector<double> rates, spans;
  int missed = 0;
  for (const auto& fade : fading.fades) {
    if (fade.times.size() < 3) {
      ++missed;
      continue;
    }
    rates.push_back(fade.perSecond());
    spans.push_back(fade.span());
  }
  const char* mode = compatibility ? "compatibility" : "stationary";
  if (rates.empty()) return void(std::printf("fades, %s: no fade seen\n", mode));
  const double worst = *std::ranges::min_element(rates);
  std::printf(
      "fade frames, %s: median %.0f per second, slowest fade %.0f per second, median length %.0f "
      "ms over %zu fades, %d without frames (goal >= 50 per second; X server clock)\n",
      mode, median(rates), worst, median(spans), rates.size(), missed);
  // What the fades added: the same switch with animations off costs the
  // switching itself; the rest was spent while fading. Medians, as now and
  // then a switch costs far more for reasons of its own (a settings save).
  const double with = median(fading.processor), without = median(plain.processor);
  std::printf(
      "fade cost, %s: %.2f %% of one core while fading (%.2f ms of processor per fade; median "
      "switch %.2f ms with fades, %.2f ms without, over %zu switches each; goal <= 1 %%)\n",
      mode, 100.0 * (with - without) / kFadeSeconds, 1000.0 * (with - without), 1000.0 * with,
      1000.0 * without, fading.processor.size());
  std::printf("idle after fades, %s, %.0f s: %.3f %% of one core (goal <= 0.3 %%)\n", mode,
              idleSeconds, fading.idle);
}

}  // namespace nimbra::bench
