// How fast the Wayland panels paint, and what they cost while nothing moves.
//
//   wayland_panels pixels [--rounds N]
//       One output's panel painted in memory at 1920x1080 and 3840x2160: a
//       full repaint (a style change) and the damage-band update of a moved
//       hole (the common case). No compositor needed.
//   wayland_panels live [--moves N] [--seconds N]
//       Inside scripts/wayland-session: panels on every output with the
//       program's style; the time from a cut-out change to the compositor's
//       frame done for N moves, then the program's processor use over N
//       seconds with the backdrop shown and nothing moving.
//
// Prints one line per figure; never a verdict (bench/report compares).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "backends/linux/PollMainLoop.h"
#include "backends/pixels/CutoutRaster.h"
#include "backends/pixels/LayerStack.h"
#include "backends/wayland/WaylandConnection.h"
#include "backends/wayland/WaylandOutputs.h"
#include "backends/wayland/WaylandPanelHost.h"
#include "overlay/CutoutShape.h"
#include "overlay/OverlayPanels.h"

namespace {

using namespace nimbra;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
  double p50 = 0, p95 = 0;
};

// Picks index floor(q·n), clamped to the last element: with 60 samples p50 is index 30 and p95
// index 57; an empty input gives zeros.
Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) {
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
  };
  return {at(0.5), at(0.95)};
}

// The look of a typical style: glass, mist, tint and grain all shown.
BackdropLayers typicalLayers() {
  BackdropLayers layers;
  layers.glass = {false, 0.8, GlassMaterial::popover, std::nullopt};
  layers.mist = {false, RgbColor{0.97, 0.97, 0.97, 0.2}};
  layers.tint = {false, RgbColor{0.1, 0.2, 0.5, 0.35}};
  layers.grain = {false, 0.3};
  return layers;
}

// NIMBRA_RESOURCES, when set, overrides the path compiled in as NIMBRA_BENCH_RESOURCES.
std::string resources() {
  const char* r = std::getenv("NIMBRA_RESOURCES");
  return r ? r : NIMBRA_BENCH_RESOURCES;
}

int paintInMemory(int rounds) {
  // The tile is built once, outside the timings, and without grain when the image does not load,
  // so the rounds time only painting.
  const auto grain = pixels::loadGrain(resources() + "/NimbraSandGrain.png");
  const pixels::ArgbImage tile = pixels::layerTile(typicalLayers(), grain ? &*grain : nullptr);
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    // One 32-bit pixel per screen pixel: 3840x2160 needs 8,294,400 of them, about 33 MB.
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(w) * h);
    const pixels::RasterGeometry g{w, h, 1.0, static_cast<double>(h)};
    // A window of about a quarter of the screen.
    Cutout cutout{Rect{0, 0, static_cast<double>(w), static_cast<double>(h)},
                  {Rect{w * 0.2, h * 0.25, w * 0.45, h * 0.5}}, kHoleCornerRadius};
    std::vector<double> full, band;
    long long bandArea = 0;
    const pixels::PixelRect whole{0, 0, w, h};
    // Each round paints the whole output: the cost of a style change.
    for (int i = 0; i < rounds; ++i) {
      const auto t0 = Clock::now();
      pixels::paintCutout(buffer.data(), w, g, whole, tile, cutout);
      full.push_back(ms(Clock::now() - t0));
    }
    // Moves alternate +12,+8 and −12,−8, so the hole swings between two places and never drifts:
    // at 1920x1080 its x goes 384, 396, 384. The damage band is computed inside the timing and
    // only that area is painted.
    for (int i = 0; i < rounds; ++i) {
      Cutout moved = cutout;
      moved.holes[0].x += (i % 2 ? -12 : 12);
      moved.holes[0].y += (i % 2 ? -8 : 8);
      const auto t0 = Clock::now();
      const pixels::PixelRect area = pixels::damageBand(cutout, moved, g);
      pixels::paintCutout(buffer.data(), w, g, area, tile, moved);
      band.push_back(ms(Clock::now() - t0));
      bandArea = area.area();
      // The next band is worked out against the hole's current place, so every round covers a
      // single 12 by 8 pixel move.
      cutout = moved;
    }
    const Spread f = spread(full), b = spread(band);
    std::printf("full repaint %dx%d: p50 %.2f ms p95 %.2f ms (%d rounds)\n", w, h, f.p50, f.p95,
                rounds);
    // Moves change only the origin, so the size printed is the starting one: 864x540 at 1920x1080;
    // the area shown is the last round's band.
    std::printf("band update %dx%d: p50 %.2f ms p95 %.2f ms (hole %.0fx%.0f moved 12 px, %lld px)\n",
                w, h, b.p50, b.p95, cutout.holes[0].width, cutout.holes[0].height, bandArea);
  }
  return 0;
}

// User plus system processor time of this process, in seconds.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// onLost is set before attach so a loss found while dispatching ends every wait; waitFor runs the
// loop in 1 ms slices until done, lost or the deadline, then reports done() once more.
int live(int moves, int seconds) {
  linux_backend::PollMainLoop loop;
  auto opened = wayland::WaylandConnection::open();
  if (!opened) {
    std::fprintf(stderr, "wayland_panels: %s\n", opened.error().c_str());
    return 1;
  }
  auto& conn = **opened;
  wayland::WaylandOutputs outputs(conn, loop);
  wayland::WaylandPanelHost host(conn, outputs, loop, resources());
  bool lost = false;
  conn.onLost([&](const std::string& why) {
    std::fprintf(stderr, "wayland_panels: %s\n", why.c_str());
    lost = true;
  });
  conn.attach(loop);
  const auto waitFor = [&](auto done, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!done() && !lost && Clock::now() < deadline) loop.runFor(1ms);
    return done();
  };
  if (!waitFor([&] { return !outputs.screens().empty(); }, 5s)) return 1;

  std::vector<std::unique_ptr<Panel>> panels;
  std::vector<Rect> frames;
  // One panel per output, each styled and ordered front; the frames are kept so the hole is placed
  // in the first output's coordinates.
  for (const Screen& s : outputs.screens()) {
    auto p = host.createPanel(compatibilityPanelSpec(s.frame));
    p->applyStyle(typicalLayers());
    p->orderFront();
    frames.push_back(s.frame);
    panels.push_back(std::move(p));
  }
  const auto& stats = host.statistics();
  // Settled means at least one commit and a frame done for every commit.
  const auto settled = [&] { return stats.commits > 0 && stats.framesDone >= stats.commits; };
  if (!waitFor(settled, 5s)) {
    std::fprintf(stderr, "wayland_panels: the panels never showed\n");
    return 1;
  }
  std::uint64_t done = 0;
  // The counter is installed only after settling, so it counts frames produced by the moves alone,
  // from any panel.
  host.onFrameDone([&] { ++done; });

  const Rect& screen = frames.front();
  Rect hole{screen.width * 0.2, screen.height * 0.25, screen.width * 0.45, screen.height * 0.5};
  std::vector<double> latencies;
  for (int i = 0; i < moves; ++i) {
    hole.x += (i % 2 ? -12 : 12);
    hole.y += (i % 2 ? -8 : 8);
    const auto before = done;
    const auto t0 = Clock::now();
    // When cutoutFor gives nothing, no cut-out is set and the wait below fails after 2 s with
    // status 1.
    if (auto c = cutoutFor(Rect{0, 0, screen.width, screen.height}, {regionInPanel(hole, screen)})) {
      panels.front()->setCutout(*c);
    }
    if (!waitFor([&] { return done > before; }, 2s)) {
      std::fprintf(stderr, "wayland_panels: no frame done within 2 s\n");
      return 1;
    }
    latencies.push_back(ms(Clock::now() - t0));
    loop.runFor(20ms);  // a window moves at most about 50 times a second
  }
  const Spread l = spread(latencies);
  std::printf("cut-out change to frame done: p50 %.2f ms p95 %.2f ms (%d moves, %zu outputs)\n",
              l.p50, l.p95, moves, frames.size());
  std::fflush(stdout);

  // Commits are counted from here so the idle line shows how many the panels made while nothing
  // moved; the share is processor over wall time, so 0.06 s over 30 s prints 0.200 %.
  waitFor(settled, 2s);
  const auto commits = stats.commits;
  const double cpu0 = cpuSeconds();
  const auto wall0 = Clock::now();
  loop.runFor(std::chrono::seconds(seconds));
  const double cpu = cpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  std::printf("idle, backdrop shown: processor = %.3f %% of one core over %.0f s, %llu commits\n",
              100.0 * cpu / wall, wall, static_cast<unsigned long long>(stats.commits - commits));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  int rounds = 60, moves = 100, seconds = 30;
  // Options are read in pairs from the second argument on; an unknown option is skipped together
  // with its value, and values below 1 become 1.
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (option == "--rounds") rounds = std::max(1, value);
    else if (option == "--moves") moves = std::max(1, value);
    else if (option == "--seconds") seconds = std::max(1, value);
  }
  if (mode == "pixels") return paintInMemory(rounds);
  if (mode == "live") return live(moves, seconds);
  std::fprintf(stderr, "usage: %s pixels [--rounds N] | live [--moves N] [--seconds N]\n", argv[0]);
  return 2;
}
