/*
 * Answers accessibility queries from the window cache's current snapshot. An ElementRef keeps its
 * kind in the top two bits and a pid or shell window id below them. attribute() splits a ref and
 * reads either the window list or, for an application, the process table. raise() checks that the
 * window exists, then posts the activation to the loop. Process existence is a directory test
 * under procRoot_, so tests can point it at another tree.
 */
#include "backends/gnome/GnomeAccessibility.h"

#include <filesystem>

namespace nimbra::gnome {

namespace {

// Masks both kind bits. For example, kWindowElement | 7 splits into kind 2 << 62 and id 7; a ref
// with both bits set matches neither kind.
constexpr ElementRef kKindMask = ElementRef{3} << 62;

// The error_code overload makes a failed filesystem check count as "absent" instead of throwing. A
// pid of 0 or below never exists.
bool processExists(ProcessID pid, const std::string& procRoot) {
  std::error_code error;
  return pid > 0 && std::filesystem::exists(procRoot + "/" + std::to_string(pid), error);
}

AXElement windowElementOf(const ShellWindow& w) { return AXElement{kWindowElement | w.id}; }

}  // namespace

ElementRef GnomeAccessibility::applicationElement(ProcessID pid) {
  // A process can exit after its element is made, so applicationAttribute checks again on every
  // read.
  if (!processExists(pid, procRoot_)) return 0;
  return kApplicationElement | static_cast<ElementRef>(pid);
}

ElementRef GnomeAccessibility::windowElement(WindowNumber number) {
  // Numbers of 0 or below are refused before the cast to an unsigned id.
  if (number <= 0 || !findWindow(*cache_.get(), static_cast<std::uint64_t>(number))) return 0;
  return kWindowElement | static_cast<ElementRef>(number);
}

std::expected<AXValue, AXError> GnomeAccessibility::applicationAttribute(const ShellSnapshot& s, ProcessID pid,
                                                                         AXAttribute attribute) const {
  if (!processExists(pid, procRoot_)) return std::unexpected(AXError::invalidElement);
  const auto& list = s.windows.bottomToTop;
  switch (attribute) {
    case AXAttribute::windows: {
      AXList out;
      // Walks bottomToTop backwards, so the list comes out front to back; the backdrop entry is
      // skipped.
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->id != kBackdropEntry && static_cast<ProcessID>(it->pid) == pid) out.push_back(windowElementOf(*it));
      return out;
    }
    case AXAttribute::focusedWindow: {
      const auto* focus = findWindow(s, s.windows.focus);
      if (focus && static_cast<ProcessID>(focus->pid) == pid) return windowElementOf(*focus);
      // Falls back to the process's front window when the focus belongs to another process.
      if (const auto* front = frontWindowOf(s, pid)) return windowElementOf(*front);
      return std::unexpected(AXError::noValue);
    }
    default:
      return std::unexpected(AXError::failure);
  }
}

std::expected<AXValue, AXError> GnomeAccessibility::attribute(ElementRef element, AXAttribute attribute) {
  const auto kind = element & kKindMask;
  const auto id = element & ~kKindMask;
  const auto snapshot = cache_.get();
  if (kind == kApplicationElement) return applicationAttribute(*snapshot, static_cast<ProcessID>(id), attribute);
  if (kind != kWindowElement) return std::unexpected(AXError::failure);
  const auto* w = findWindow(*snapshot, id);
  if (!w) return std::unexpected(AXError::invalidElement);
  // The frame is converted once, before the switch, so position and size share the same
  // primary-relative origin.
  const Rect frame = relativeToPrimary(*snapshot, w->frame);
  switch (attribute) {
    case AXAttribute::minimized:
      return w->minimised;
    case AXAttribute::position:
      return AXGeometryValue{kAXPointType, Point{frame.x, frame.y}};
    case AXAttribute::size:
      return AXGeometryValue{kAXSizeType, Point{frame.width, frame.height}};
    case AXAttribute::title:
      if (w->title.empty()) return std::unexpected(AXError::noValue);
      return w->title;
    default:
      return std::unexpected(AXError::failure);
  }
}

bool GnomeAccessibility::raise(ElementRef element) {
  if ((element & kKindMask) != kWindowElement) return false;
  const auto id = element & ~kKindMask;
  if (!findWindow(*cache_.get(), id)) return false;
  // The window may close before the posted task runs. The weak token turns the task into a no-op
  // if this object is destroyed first, and the id is captured by value.
  loop_.post([this, id, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) client_.activate(id);
  });
  return true;
}

}  // namespace nimbra::gnome
