#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/MainLoop.h"
#include "tracking/NimbraGeometrySample.h"

namespace nimbra {

// Reads window geometry for the compatibility overlay on its own serial
// queue, so that a slow application never stalls the main thread, and hands
// each result back on the main thread. Where the desktop answers reads from
// memory (Accessibility::readsFromMemory) they are made at once instead,
// and only the result waits for a later turn. Reads finish in the order
// they were asked for.
class NimbraGeometrySampler {
 public:
  using Completion = std::function<void(NimbraGeometrySample)>;

  // `identifier` is the program's identifier; the queue is named after it.
  NimbraGeometrySampler(Accessibility& accessibility, MainLoop& mainLoop, WorkQueueFactory& queues,
                        const std::string& identifier);

  // Returns at once. Later, on the main thread, calls `completion` exactly
  // once with the window that stays sharp — window `window` itself when the
  // desktop can name it exactly (looked up on the queue, as every read),
  // else the focused window of `pid` —
  // and the regions to keep clear:
  // all of the application's windows when `allAppWindows` (the focused one
  // alone when they cannot be read), else the focused window; then, only when
  // there is a focused window, every window of each companion in order. Any
  // failure, including a missing permission, gives an empty sample rather
  // than no call. The queued work holds nothing of the sampler, so the
  // sampler may go before it runs; the caller guards its own lifetime in
  // `completion`.
  void read(ProcessID pid, WindowNumber window, double primaryScreenTop, bool allAppWindows,
            std::vector<ProcessID> companionPIDs, Completion completion);

  const std::string& queueLabel() const { return queue_->label(); }

  // The reading itself, synchronous; what the queue runs.
  static NimbraGeometrySample sample(Accessibility& accessibility, ProcessID pid, WindowNumber window,
                                     double primaryScreenTop, bool allAppWindows,
                                     const std::vector<ProcessID>& companionPIDs);

 private:
  Accessibility& ax_;
  MainLoop& mainLoop_;
  std::unique_ptr<WorkQueue> queue_;
};

}  // namespace nimbra
