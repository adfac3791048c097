/*
 * Gathers the frames the compatibility overlay keeps clear: the focused window, optionally all of
 * that app's windows, and the windows of companion processes. sample does the accessibility reads.
 * read runs sample either at once or on a private work queue, and in both cases delivers the
 * result through the main loop.
 */
#include "tracking/NimbraGeometrySampler.h"

#include "tracking/AccessibilityReader.h"

namespace nimbra {

// The queue is named after the caller's identifier with ".window-geometry" added.
NimbraGeometrySampler::NimbraGeometrySampler(Accessibility& accessibility, MainLoop& mainLoop,
                                             WorkQueueFactory& queues,
                                             const std::string& identifier)
    : ax_(accessibility),
      mainLoop_(mainLoop),
      queue_(queues.makeQueue(identifier + ".window-geometry")) {}

NimbraGeometrySample NimbraGeometrySampler::sample(Accessibility& accessibility, ProcessID pid,
                                                   WindowNumber window, double primaryScreenTop,
                                                   bool allAppWindows,
                                                   const std::vector<ProcessID>& companionPIDs) {
  AccessibilityReader reader(accessibility);
  NimbraGeometrySample result;
  // A window element is looked up directly only for a positive window number and only with
  // permission; otherwise it is 0.
  const ElementRef exact = window > 0 && reader.hasPermission() ? accessibility.windowElement(window) : 0;
  // Without an exact element, the process's focused window stands in.
  result.focused = exact != 0 ? reader.frameOfWindow(exact, primaryScreenTop)
                              : reader.focusedWindow(pid, primaryScreenTop);
  if (allAppWindows) result.clearRegions = reader.windows(pid, primaryScreenTop);
  // When no app windows were asked for or none were read, the focused frame alone is the clear
  // region.
  if (result.clearRegions.empty() && result.focused) result.clearRegions.push_back(*result.focused);
  // Companions only make sense around a window that is actually there.
  if (result.focused) {
    for (ProcessID companion : companionPIDs) {
      auto frames = reader.windows(companion, primaryScreenTop);
      result.clearRegions.insert(result.clearRegions.end(), frames.begin(), frames.end());
    }
  }
  return result;
}

void NimbraGeometrySampler::read(ProcessID pid, WindowNumber window, double primaryScreenTop,
                                 bool allAppWindows,
                                 std::vector<ProcessID> companionPIDs, Completion completion) {
  // Even this immediate path posts the completion, so the completion always runs later on the main
  // loop and never inside read.
  if (ax_.readsFromMemory()) {
    // Nothing to wait for: no hop to the queue and back, which would wake
    // both threads on every pass of the clock.
    auto result = sample(ax_, pid, window, primaryScreenTop, allAppWindows, companionPIDs);
    mainLoop_.post([completion = std::move(completion), result = std::move(result)]() mutable {
      // An empty completion is skipped, so the result is simply dropped.
      if (completion) completion(std::move(result));
    });
    return;
  }
  // The platform services outlive every core object; the sampler may not.
  queue_->async([ax = &ax_, loop = &mainLoop_, pid, window, primaryScreenTop, allAppWindows,
                 companions = std::move(companionPIDs),
                 completion = std::move(completion)]() mutable {
    // The task holds pointers to the accessibility service and the main loop rather than to this
    // sampler. The static sample gets everything else through the captured values.
    auto result = sample(*ax, pid, window, primaryScreenTop, allAppWindows, companions);
    loop->post([completion = std::move(completion), result = std::move(result)]() mutable {
      if (completion) completion(std::move(result));
    });
  });
}

}  // namespace nimbra
