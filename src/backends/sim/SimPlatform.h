#pragma once

// A whole simulated desktop in one object: every service of the seam, with
// settings in memory and work queues drained by hand (or on real threads).
//
// Implements: everything the core asks of a desktop (window list, panels,
// workspace, accessibility, the shortcut, login items, the updater, system
// preferences), each with a control half to arrange the world and an
// observation half to read what the program did; capabilities (blur,
// translucency, ordering below a window, announced window changes) can be
// played either way. Not implemented: real time by default (the loop is
// virtual unless one is given) and any real drawing.

#include <memory>

#include "platform/Platform.h"
#include "backends/memory/MemorySettingsStore.h"
#include "backends/sim/ManualWorkQueue.h"
#include "backends/sim/SimAccessibility.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"
#include "backends/sim/SimServices.h"
#include "backends/thread/ThreadWorkQueue.h"

namespace nimbra::sim {

class SimPlatform {
 public:
  // On its own virtual-time loop (`loop`), or on the loop it is given (a
  // real-time loop, for a demonstration); `loop` then stays unused.
  explicit SimPlatform(MainLoop* given = nullptr) : mainLoop(given ? *given : loop) {}
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  SimMainLoop loop;
  MainLoop& mainLoop;
  ManualWorkQueues queues;
  SimDesktop desktop{mainLoop};
  SimAccessibility accessibility{desktop};
  SimHotkeys hotkeys;
  SimLoginItems loginItems;
  MemorySettingsDomains settings;
  SimUpdater updater;
  SimSystemPreferences system{mainLoop};

  // The bundle the core is built on. With `threadedQueues`, off-main-thread
  // work runs on real threads instead of waiting for drainQueues().
  Platform platform(bool threadedQueues = false) {
    WorkQueueFactory& factory = threadedQueues ? static_cast<WorkQueueFactory&>(threadQueues_)
                                               : static_cast<WorkQueueFactory&>(queues);
    return Platform{mainLoop,      factory, desktop,    desktop,  desktop,
                    accessibility, hotkeys, loginItems, settings, updater, system};
  }

  // Runs all queued off-main-thread work, then what it posted back.
  void settle() {
    for (int i = 0; i < 100; ++i) {
      const auto ran = queues.drainAll();
      const auto before = loop.pendingCount();
      loop.runPending();
      if (ran == 0 && before == loop.pendingCount()) break;
    }
  }

 private:
  ThreadWorkQueues threadQueues_;
};

}  // namespace nimbra::sim
