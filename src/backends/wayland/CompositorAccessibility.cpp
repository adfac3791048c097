/*
 * Answers accessibility-style queries about other processes' windows from compositor snapshots. An
 * element packs its kind in the top two bits and a pid or window id below; attribute() splits it
 * with kKindMask, reads a fresh snapshot, and answers application attributes from the windows that
 * pid owns or window attributes from the one matching window. Positions are shifted so the primary
 * output's logical origin is 0,0, and raise() hands the window id to the IPC's focus.
 */
#include "backends/wayland/CompositorAccessibility.h"

#include <filesystem>

namespace nimbra::wayland {
namespace {

// The top two bits: kWindowElement | 7 masked gives kWindowElement as kind and 7 as id.
constexpr ElementRef kKindMask = ElementRef{3} << 62;

bool processExists(ProcessID pid, const std::string& procRoot) {
  std::error_code error;
  // Pids of zero or below never count; a filesystem error lands in `error` and reads as absent,
  // not as an exception.
  return pid > 0 && std::filesystem::exists(procRoot + "/" + std::to_string(pid), error);
}

const CompositorWindow* findWindow(const CompositorSnapshot& tree, std::int64_t id) {
  for (const auto& w : tree.windows) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

// The frame in the top-left space of the primary output.
Rect topLeftFrame(const CompositorSnapshot& tree, const Rect& frame) {
  const auto primary = primaryOutput(tree.outputs);
  // Without a primary output the frame is returned unchanged.
  if (!primary) return frame;
  const auto& p = tree.outputs[*primary].logical;
  // Example: primary output at logical (1920, 0) and a frame at x 2000 gives x 80.
  return Rect{frame.x - p.x, frame.y - p.y, frame.width, frame.height};
}

}  // namespace

ElementRef CompositorAccessibility::applicationElement(ProcessID pid) {
  // 0 carries no kind bits, so attribute() refuses it as a failure.
  if (!processExists(pid, procRoot_)) return 0;
  return kApplicationElement | static_cast<ElementRef>(pid);
}

ElementRef CompositorAccessibility::windowElement(WindowNumber number) {
  // Non-positive numbers are refused before any read.
  if (number <= 0) return 0;
  const auto t = ipc_.readWindows();
  if (!t || !findWindow(*t, number)) return 0;
  return kWindowElement | static_cast<ElementRef>(number);
}

std::expected<AXValue, AXError> CompositorAccessibility::attribute(ElementRef element,
                                                             AXAttribute attribute) {
  const auto kind = element & kKindMask;
  const auto id = static_cast<std::int64_t>(element & ~kKindMask);
  // Covers element 0 and the unused kind 3.
  if (kind != kApplicationElement && kind != kWindowElement) return std::unexpected(AXError::failure);
  const auto t = ipc_.readWindows();
  if (!t) return std::unexpected(AXError::failure);

  if (kind == kApplicationElement) {
    const auto pid = static_cast<ProcessID>(id);
    // A process gone from procRoot is invalid even if the compositor still lists its windows.
    if (!processExists(pid, procRoot_)) return std::unexpected(AXError::invalidElement);
    std::vector<const CompositorWindow*> own;
    for (const auto& w : t->windows) {
      // Keeps snapshot order, so the windows list comes out front to back.
      if (w.pid == pid) own.push_back(&w);
    }
    switch (attribute) {
      case AXAttribute::windows: {
        AXList list;
        for (const auto* w : own) list.push_back(AXElement{kWindowElement | static_cast<ElementRef>(w->id)});
        return list;
      }
      case AXAttribute::focusedWindow: {
        const CompositorWindow* chosen = nullptr;
        for (const auto* w : own) {
          // If several windows say focused, the last one wins.
          if (w->focused) chosen = w;
        }
        // Falls back to the first own window only when it is visible; otherwise there is no value.
        if (!chosen && !own.empty() && own.front()->visible) chosen = own.front();
        if (!chosen) return std::unexpected(AXError::noValue);
        return AXElement{kWindowElement | static_cast<ElementRef>(chosen->id)};
      }
      default:
        return std::unexpected(AXError::failure);
    }
  }

  const auto* w = findWindow(*t, id);
  // A window missing from this read is invalid, even if it existed when the element was made.
  if (!w) return std::unexpected(AXError::invalidElement);
  const Rect frame = topLeftFrame(*t, w->frame);
  switch (attribute) {
    case AXAttribute::minimized:
      // Anything not visible counts as minimized.
      return !w->visible;
    case AXAttribute::position:
      return AXGeometryValue{kAXPointType, Point{frame.x, frame.y}};
    case AXAttribute::size:
      return AXGeometryValue{kAXSizeType, Point{frame.width, frame.height}};
    case AXAttribute::title:
      if (!w->title) return std::unexpected(AXError::noValue);
      return *w->title;
    default:
      return std::unexpected(AXError::failure);
  }
}

bool CompositorAccessibility::raise(ElementRef element) {
  // Application elements and anything without the window kind cannot be raised.
  if ((element & kKindMask) != kWindowElement) return false;
  return ipc_.focusWindow(static_cast<std::int64_t>(element & ~kKindMask));
}

}  // namespace nimbra::wayland
