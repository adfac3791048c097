#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Accessibility.h"
#include "platform/MainLoop.h"
#include "platform/Time.h"
#include "tracking/NimbraWindowChoice.h"

namespace nimbra {

// Brings a pinned window back above its application's other windows. Where
// the desktop can name a window by its window-list number, that exact window
// is raised (two windows may share a title). Elsewhere the number means
// nothing to the accessibility service, so the window is found among the
// application's windows by its exact title, or else by the size closest to
// the remembered one. Works on its own serial
// queue; activating the application is the caller's business.
class NimbraWindowRaiser {
 public:
  static constexpr Duration kMessagingTimeout = seconds(0.2);
  // A window resized by more than this (sum of both sides) is not the one.
  static constexpr double kMaxSizeDistance = 55;

  // `identifier` is the program's identifier; the queue is named after it.
  NimbraWindowRaiser(Accessibility& accessibility, WorkQueueFactory& queues,
                     const std::string& identifier);

  // Returns at once; the raise, if any, happens later on the queue, in the
  // order asked for. Without the permission nothing is queued. Failures end
  // the raise silently.
  void raise(const NimbraWindowChoice& choice);

  const std::string& queueLabel() const { return queue_->label(); }

  // The search and raise itself, synchronous; what the queue runs. Returns
  // the element raised, or none.
  static std::optional<ElementRef> raiseMatching(Accessibility& accessibility,
                                                 const NimbraWindowChoice& choice);

 private:
  Accessibility& ax_;
  std::unique_ptr<WorkQueue> queue_;
};

}  // namespace nimbra
