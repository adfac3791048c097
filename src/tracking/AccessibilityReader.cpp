/*
 * Reads window frames from other processes through the accessibility interface. Every read first
 * gets the application element, with permission and a time-out checked. frameOfWindow reads the
 * minimised flag, the position and then the size, and converts them through
 * AccessibilityValues::screenFrame. Any read that fails ends the attempt with no frame.
 */
#include "tracking/AccessibilityReader.h"

#include "tracking/AccessibilityValues.h"

namespace nimbra {

std::optional<ElementRef> AccessibilityReader::applicationElement(ProcessID pid) {
  // Checking the pid and the trust first means no accessibility call goes out for an invalid
  // process or without permission.
  if (pid <= 0 || !ax_.isTrusted()) return std::nullopt;
  const ElementRef app = ax_.applicationElement(pid);
  if (app == 0) return std::nullopt;
  // The time-out is set on the application element, so reads of its attributes cannot stall longer
  // than kMessagingTimeout.
  ax_.setMessagingTimeout(app, kMessagingTimeout);
  return app;
}

std::optional<Rect> AccessibilityReader::frameOfWindow(ElementRef window, double primaryScreenTop) {
  if (window == 0) return std::nullopt;
  // The window is a separate element, so it gets its own time-out as well.
  ax_.setMessagingTimeout(window, kMessagingTimeout);
  // A minimised window keeps its last frame, but nothing of it is on screen.
  if (AccessibilityValues::boolean(ax_.attribute(window, AXAttribute::minimized)) == true) {
    return std::nullopt;
  }
  const auto position =
      AccessibilityValues::geometry(ax_.attribute(window, AXAttribute::position), kAXPointType);
  // No second read (and no second time-out) once the first has failed.
  if (!position) return std::nullopt;
  const auto size =
      AccessibilityValues::geometry(ax_.attribute(window, AXAttribute::size), kAXSizeType);
  if (!size) return std::nullopt;
  // geometry returns a Point, so the size's x and y are repacked as width and height.
  return AccessibilityValues::screenFrame(*position, Size{size->x, size->y}, primaryScreenTop);
}

std::optional<Rect> AccessibilityReader::focusedWindow(ProcessID pid, double primaryScreenTop) {
  const auto app = applicationElement(pid);
  if (!app) return std::nullopt;
  const auto window = AccessibilityValues::element(ax_.attribute(*app, AXAttribute::focusedWindow));
  if (!window) return std::nullopt;
  return frameOfWindow(*window, primaryScreenTop);
}

std::vector<Rect> AccessibilityReader::windows(ProcessID pid, double primaryScreenTop) {
  const auto app = applicationElement(pid);
  if (!app) return {};
  const auto elements = AccessibilityValues::elements(ax_.attribute(*app, AXAttribute::windows));
  if (!elements) return {};
  std::vector<Rect> frames;
  // A window without a usable frame is skipped, and the rest of the list is still kept.
  for (ElementRef window : *elements) {
    if (auto frame = frameOfWindow(window, primaryScreenTop)) frames.push_back(*frame);
  }
  return frames;
}

}  // namespace nimbra
