#pragma once

#include <optional>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Time.h"

namespace nimbra {

// Accessibility reads of other applications' window frames, with short
// time-outs and strict sanity checks. Frames come back in screen space;
// `primaryScreenTop` is the top edge of the primary screen there. Every
// failure (no permission, a process that is gone or slow, a missing or odd
// attribute) gives no frame or an empty list. The reads may take up to a
// quarter of a second each: call them off the main thread.
class AccessibilityReader {
 public:
  static constexpr Duration kMessagingTimeout = seconds(0.25);

  explicit AccessibilityReader(Accessibility& accessibility) : ax_(accessibility) {}

  // Main thread.
  bool hasPermission() { return ax_.isTrusted(); }
  // Asks the system to prompt the user; returns the permission as it is now.
  bool requestPermission() { return ax_.requestTrust(); }

  // The focused window of `pid`; none when it is minimised or unreadable.
  std::optional<Rect> focusedWindow(ProcessID pid, double primaryScreenTop);
  // The frames of `pid`'s windows in the application's order, leaving out
  // those without a frame.
  std::vector<Rect> windows(ProcessID pid, double primaryScreenTop);
  // The frame of one window element; none when minimised or unreadable.
  std::optional<Rect> frameOfWindow(ElementRef window, double primaryScreenTop);

 private:
  // The application element with its time-out set; none without permission.
  std::optional<ElementRef> applicationElement(ProcessID pid);

  Accessibility& ax_;
};

}  // namespace nimbra
