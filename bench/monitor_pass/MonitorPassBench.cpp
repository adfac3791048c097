// Cost of one stationary monitor pass on the simulated desktop, as the number
// of windows on screen grows, with the program built through its composition
// root. A pass reads the window list once (each read is a round trip to a
// real window server), so its cost should stay linear in the windows and
// small in the steady state, where nothing needs ordering. list_reads
// prints the reads per pass: 1 for a steady pass, at most 2 for a locking
// one.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"

namespace nimbra {
namespace {

constexpr int kApplications = 10;

// A desktop with `windows` ordinary windows spread over ten applications and
// a controller over it, started and settled. The last application's window
// is added last, so it is in front and its application is frontmost.
struct Desk {
  sim::SimPlatform sim;
  std::unique_ptr<AppModel> model;
  NimbraController* controller = nullptr;
  ProcessID frontApp = 0;
  WindowNumber frontWindow = 0;

  explicit Desk(int windows) {
    sim.accessibility.setTrusted(true);
    sim.desktop.addOwnApp();
    std::vector<ProcessID> apps;
    for (int a = 0; a < kApplications; ++a) {
      const std::string name = "App" + std::to_string(a);
      apps.push_back(sim.desktop.addApp("com.example.app" + std::to_string(a), name));
    }
    for (int i = 0; i < windows; ++i) {
      const ProcessID pid = apps[static_cast<std::size_t>(i % kApplications)];
      // Varied sizes, all well above the smallest window that can be locked.
      const Rect frame{static_cast<double>(20 * (i % 40)), static_cast<double>(15 * (i % 30)),
                       static_cast<double>(400 + 40 * (i % 7)),
                       static_cast<double>(300 + 30 * (i % 5))};
      const WindowNumber n = sim.desktop.addWindow(pid, "Document " + std::to_string(i), frame);
      if (i == windows - 1) {
        frontApp = pid;
        frontWindow = n;
      }
    }
    sim.desktop.setFrontmost(frontApp);

    AppModelOptions options;
    options.controller.printLine = [](const std::string&) {};
    options.controller.logLine = [](const std::string&) {};
    model = std::make_unique<AppModel>(sim.platform(), std::move(options));
    controller = &model->controller();
    model->start();
    sim.settle();
    // Past the ordering check, so the backdrop is verified in place.
    sim.loop.advanceSeconds(0.2);
    sim.settle();
  }

  bool lockedInFront() const {
    return controller->pinnedWindow() && controller->pinnedWindow()->id == frontWindow;
  }
  int panelOrderings() const {
    int total = 0;
    for (const auto& p : sim.desktop.livePanels()) total += p.orderCount;
    return total;
  }
};

// per_window: time per pass divided by the windows on screen.
// list_reads: window-list reads per pass, the platform work that grows with
// the windows.
void reportPerWindow(benchmark::State& state, int windows, std::size_t listReadsBefore,
                     const Desk& desk) {
  state.counters["per_window"] = benchmark::Counter(
      static_cast<double>(windows),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["list_reads"] =
      benchmark::Counter(static_cast<double>(desk.sim.desktop.windowListReads() - listReadsBefore),
                         benchmark::Counter::kAvgIterations);
  state.SetComplexityN(windows);
}

// Backdrop on, a window locked, panels placed and verified: the pass that
// runs several times a second while the user just works.
void BM_SteadyPass(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  Desk desk(windows);
  if (!desk.lockedInFront() || desk.controller->backdropStatus() != NimbraBackdropStatus::active) {
    state.SkipWithError("setup did not reach a verified backdrop below the front window");
    return;
  }
  const int orderingsBefore = desk.panelOrderings();
  const std::size_t readsBefore = desk.sim.desktop.windowListReads();

  for (auto _ : state) {
    desk.controller->refresh();
  }

  if (!desk.lockedInFront() || desk.controller->backdropStatus() != NimbraBackdropStatus::active) {
    state.SkipWithError("the steady pass lost the lock or the verified backdrop");
    return;
  }
  if (desk.panelOrderings() != orderingsBefore) {
    state.SkipWithError("the steady pass ordered panels again");
    return;
  }
  reportPerWindow(state, windows, readsBefore, desk);
}

// Backdrop on, nothing locked yet: the pass finds the front window, locks
// it and orders the panels below it. Each iteration starts from an unlocked
// controller, prepared outside the timed region.
void BM_LockingPass(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  Desk desk(windows);
  std::size_t untimedReads = 0;
  const std::size_t readsBefore = desk.sim.desktop.windowListReads();
  int startedLocked = 0;

  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t pausedFrom = desk.sim.desktop.windowListReads();
    // Switching off releases the lock and cancels the pending check; running
    // the loop a little clears the cancelled check out of its queue.
    desk.controller->setIsEnabled(false);
    desk.sim.loop.advanceSeconds(0.1);
    // Switched back on with nothing in front, so that pass cannot lock.
    desk.sim.desktop.setFrontmost(std::nullopt);
    desk.controller->setIsEnabled(true);
    desk.sim.desktop.setFrontmost(desk.frontApp);
    if (desk.controller->pinnedWindow()) ++startedLocked;
    untimedReads += desk.sim.desktop.windowListReads() - pausedFrom;
    state.ResumeTiming();

    desk.controller->refresh();
  }

  if (startedLocked > 0) {
    state.SkipWithError("an iteration started with a window already locked");
    return;
  }
  if (!desk.lockedInFront() ||
      desk.controller->backdropStatus() != NimbraBackdropStatus::applying) {
    state.SkipWithError("the pass did not lock the front window and order the panels");
    return;
  }
  reportPerWindow(state, windows, readsBefore + untimedReads, desk);
}

BENCHMARK(BM_SteadyPass)->Arg(20)->Arg(200)->Arg(2000)->Complexity();
BENCHMARK(BM_LockingPass)->Arg(20)->Arg(200)->Arg(2000)->Complexity();

}  // namespace
}  // namespace nimbra

BENCHMARK_MAIN();
