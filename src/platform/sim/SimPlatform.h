#pragma once

// A whole simulated desktop in one object: every service of the seam, with
// settings in memory and work queues drained by hand (or on real threads).

#include <memory>

#include "platform/Platform.h"
#include "platform/memory/MemorySettingsStore.h"
#include "platform/sim/ManualWorkQueue.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimMainLoop.h"
#include "platform/sim/SimServices.h"
#include "platform/thread/ThreadWorkQueue.h"

namespace nimbra::sim {

class SimPlatform {
 public:
  SimMainLoop loop;
  ManualWorkQueues queues;
  SimDesktop desktop{loop};
  SimAccessibility accessibility{desktop};
  SimHotkeys hotkeys;
  SimLoginItems loginItems;
  MemorySettingsDomains settings;
  SimUpdater updater;

  // The bundle the core is built on. With `threadedQueues`, off-main-thread
  // work runs on real threads instead of waiting for drainQueues().
  Platform platform(bool threadedQueues = false) {
    WorkQueueFactory& factory = threadedQueues ? static_cast<WorkQueueFactory&>(threadQueues_)
                                               : static_cast<WorkQueueFactory&>(queues);
    return Platform{loop,     factory,       desktop,  desktop,  desktop,
                    accessibility, hotkeys, loginItems, settings, updater};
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
