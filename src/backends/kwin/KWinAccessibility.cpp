/*
 * Answers accessibility queries about KWin windows and applications from the current window view.
 * Element references pack a kind into the top two bits and a process id or window number into the
 * rest. Application elements exist while the process has an entry under procRoot_, window elements
 * while the number is in the view.
 */
#include "backends/kwin/KWinAccessibility.h"

#include <filesystem>

namespace nimbra::kwin {
namespace {

// The top two bits hold the element kind and the rest is the id, so window 42 is kWindowElement |
// 42.
constexpr ElementRef kKindMask = ElementRef{3} << 62;

bool processExists(ProcessID pid, const std::string& procRoot) {
  std::error_code error;
  return pid > 0 && std::filesystem::exists(procRoot + "/" + std::to_string(pid), error);
}

const KWinWindowView* findWindow(const KWinView& view, WindowNumber number) {
  for (const auto& v : view.windows) {
    if (v.number == number) return &v;
  }
  return nullptr;
}

AXElement windowElementOf(const KWinWindowView& v) { return AXElement{kWindowElement | static_cast<ElementRef>(v.number)}; }

}  // namespace

ElementRef KWinAccessibility::applicationElement(ProcessID pid) {
  // 0 stands for no element, returned for nonpositive pids and for processes without a folder
  // under procRoot_.
  if (!processExists(pid, procRoot_)) return 0;
  return kApplicationElement | static_cast<ElementRef>(pid);
}

ElementRef KWinAccessibility::windowElement(WindowNumber number) {
  if (number <= 0 || !findWindow(windows_.view(), number)) return 0;
  return kWindowElement | static_cast<ElementRef>(number);
}

std::expected<AXValue, AXError> KWinAccessibility::applicationAttribute(ProcessID pid, AXAttribute attribute) {
  if (!processExists(pid, procRoot_)) return std::unexpected(AXError::invalidElement);
  const auto view = windows_.view();
  std::vector<const KWinWindowView*> own;
  // Its windows as an application has them; its menus, popups and tooltips
  // (listed for the transient rule) are none of them.
  for (const auto& v : view.windows) {
    if (v.window.pid == pid && v.window.ordinary) own.push_back(&v);
  }
  if (attribute == AXAttribute::windows) {
    AXList list;
    for (const auto* v : own) list.push_back(windowElementOf(*v));
    return list;
  }
  if (attribute != AXAttribute::focusedWindow) return std::unexpected(AXError::failure);
  // The focused window is the active one when it belongs to this process, else the first of its
  // windows that is not minimized; with none, noValue.
  for (const auto* v : own) {
    if (view.active == v->number) return windowElementOf(*v);
  }
  for (const auto* v : own) {
    if (!v->window.minimized) return windowElementOf(*v);
  }
  return std::unexpected(AXError::noValue);
}

std::expected<AXValue, AXError> KWinAccessibility::attribute(ElementRef element, AXAttribute attribute) {
  const auto kind = element & kKindMask;
  // Clearing the kind bits leaves the id, read as a process id or a window number according to the
  // kind.
  const auto id = static_cast<std::int64_t>(element & ~kKindMask);
  if (kind == kApplicationElement) return applicationAttribute(static_cast<ProcessID>(id), attribute);
  if (kind != kWindowElement) return std::unexpected(AXError::failure);
  const auto view = windows_.view();
  const auto* v = findWindow(view, id);
  if (!v) return std::unexpected(AXError::invalidElement);
  const Rect& f = v->topLeftFrame;
  switch (attribute) {
    case AXAttribute::minimized:
      return v->window.minimized;
    case AXAttribute::position:
      return AXGeometryValue{kAXPointType, Point{f.x, f.y}};
    case AXAttribute::size:
      return AXGeometryValue{kAXSizeType, Point{f.width, f.height}};
    case AXAttribute::title:
      // An empty caption counts as no title.
      if (v->window.caption.empty()) return std::unexpected(AXError::noValue);
      return v->window.caption;
    default:
      return std::unexpected(AXError::failure);
  }
}

bool KWinAccessibility::raise(ElementRef element) {
  if ((element & kKindMask) != kWindowElement) return false;
  const auto number = static_cast<WindowNumber>(element & ~kKindMask);
  const auto view = windows_.view();
  const auto* v = findWindow(view, number);
  // Raising means activating the window through the workspace with its owner's pid; unknown
  // windows return false without a request.
  return v != nullptr && workspace_.activate(v->window.pid, number);
}

}  // namespace nimbra::kwin
