/*
 * Simulates an accessibility service that answers from a desktop model. Element refs pack a kind
 * tag into bit 40 and up and an id (pid or window number) into the low 40 bits, so pidOf, read and
 * raise decode them without a table. attribute() logs the read, then checks trust, then scripted
 * answers, then unresponsive processes, and only then asks the desktop. Setters let a test steer
 * trust, focus, scripted results and timeouts, and getters report what the code under test did.
 * The mutex guards this test state, and desktop_ is queried with it released.
 */
#include "backends/sim/SimAccessibility.h"

namespace nimbra::sim {

namespace {
constexpr ElementRef kAppTag = ElementRef{1} << 40;
constexpr ElementRef kWindowTag = ElementRef{2} << 40;
constexpr ElementRef kIdMask = (ElementRef{1} << 40) - 1;
}  // namespace

ElementRef SimAccessibility::appElement(ProcessID pid) {
  // The pid goes through uint32 first so a negative value cannot sign-extend into the tag bits;
  // pid 42 gives (1 << 40) | 42.
  return kAppTag | (static_cast<ElementRef>(static_cast<std::uint32_t>(pid)) & kIdMask);
}

ElementRef SimAccessibility::elementOfWindow(WindowNumber n) {
  return kWindowTag | (static_cast<ElementRef>(n) & kIdMask);
}

bool SimAccessibility::needsPermission() const {
  std::lock_guard lock(mutex_);
  return needsPermission_;
}

void SimAccessibility::setNeedsPermission(bool needs) {
  std::lock_guard lock(mutex_);
  needsPermission_ = needs;
}

void SimAccessibility::setNamesWindows(bool names) {
  std::lock_guard lock(mutex_);
  namesWindows_ = names;
}

ElementRef SimAccessibility::windowElement(WindowNumber number) {
  {
    std::lock_guard lock(mutex_);
    // Zero means no element. It is returned when window naming is off, and below for unknown
    // windows and panels.
    if (!namesWindows_) return 0;
  }
  const auto w = desktop_.window(number);
  return w && !w->isPanel ? elementOfWindow(number) : 0;
}

bool SimAccessibility::isTrusted() {
  std::lock_guard lock(mutex_);
  return trusted_;
}

bool SimAccessibility::requestTrust() {
  std::lock_guard lock(mutex_);
  ++trustRequests_;
  // Every call is counted. Trust is granted only when grantOnRequest was set, and the current
  // state is returned either way.
  if (grantOnRequest_) trusted_ = true;
  return trusted_;
}

ElementRef SimAccessibility::applicationElement(ProcessID pid) {
  // A pid of zero or below gets no element.
  return pid > 0 ? appElement(pid) : 0;
}

void SimAccessibility::setMessagingTimeout(ElementRef element, Duration timeout) {
  std::lock_guard lock(mutex_);
  timeouts_[element] = timeout;
}

ProcessID SimAccessibility::pidOf(ElementRef element) {
  // Decoding works on the tag bits. An app ref holds its pid, and a window ref's pid comes from
  // the window's owner in the desktop. Anything else, or a window no longer known, gives 0.
  if ((element & ~kIdMask) == kAppTag) return static_cast<ProcessID>(element & kIdMask);
  if ((element & ~kIdMask) == kWindowTag) {
    if (auto w = desktop_.window(static_cast<WindowNumber>(element & kIdMask))) return w->pid;
  }
  return 0;
}

std::expected<AXValue, AXError> SimAccessibility::attribute(ElementRef element, AXAttribute attr) {
  {
    std::lock_guard lock(mutex_);
    // Every read is logged, even one refused for lack of trust. A scripted result wins over both
    // the unresponsive check and the desktop.
    reads_.emplace_back(element, attr);
    if (!trusted_) return std::unexpected(AXError::notTrusted);
    if (auto it = scripted_.find({element, attr}); it != scripted_.end()) return it->second;
  }
  const ProcessID pid = pidOf(element);
  {
    std::lock_guard lock(mutex_);
    // An unresponsive process times out every element it owns, app or window.
    if (unresponsive_.contains(pid)) return std::unexpected(AXError::timedOut);
  }
  return read(element, attr);
}

std::expected<AXValue, AXError> SimAccessibility::read(ElementRef element, AXAttribute attr) {
  if ((element & ~kIdMask) == kAppTag) return readApp(static_cast<ProcessID>(element & kIdMask), attr);
  if ((element & ~kIdMask) == kWindowTag) return readWindow(static_cast<WindowNumber>(element & kIdMask), attr);
  return std::unexpected(AXError::invalidElement);
}

std::expected<AXValue, AXError> SimAccessibility::readApp(ProcessID pid, AXAttribute attr) {
  auto app = desktop_.application(pid);
  if (!app || app->terminated) return std::unexpected(AXError::invalidElement);
  const auto windows = desktop_.windowsOf(pid);
  if (attr == AXAttribute::windows) {
    AXList list;
    for (const auto& w : windows) {
      // Minimized windows are listed along with on-screen ones, in windowsOf order.
      if (w.onScreen || w.minimized) list.push_back(AXElement{elementOfWindow(w.number)});
    }
    return AXValue{list};
  }
  if (attr == AXAttribute::focusedWindow) {
    std::optional<WindowNumber> focused;
    {
      std::lock_guard lock(mutex_);
      if (auto it = focused_.find(pid); it != focused_.end()) {
        // An entry set to nullopt means the test declared that no window is focused, which differs
        // from having no entry at all.
        if (!it->second) return std::unexpected(AXError::noValue);
        focused = it->second;
      }
    }
    if (!focused) {
      // Without a test setting, the first on-screen, non-minimized window counts as focused.
      for (const auto& w : windows) {
        if (w.onScreen && !w.minimized) {
          focused = w.number;
          break;
        }
      }
    }
    if (!focused) return std::unexpected(AXError::noValue);
    return AXValue{AXElement{elementOfWindow(*focused)}};
  }
  return std::unexpected(AXError::failure);
}

std::expected<AXValue, AXError> SimAccessibility::readWindow(WindowNumber n, AXAttribute attr) {
  auto w = desktop_.window(n);
  if (!w || w->isPanel) return std::unexpected(AXError::invalidElement);
  const double top = desktop_.primaryScreenTop();
  switch (attr) {
    case AXAttribute::minimized:
      return AXValue{w->minimized};
    case AXAttribute::position:
      // The position's y is primaryScreenTop minus the frame's top edge (y + height): with top
      // 900, y 100 and height 200, the position's y is 600.
      return AXValue{AXGeometryValue{kAXPointType, Point{w->frame.x, top - w->frame.y - w->frame.height}}};
    case AXAttribute::size:
      return AXValue{AXGeometryValue{kAXSizeType, Point{w->frame.width, w->frame.height}}};
    case AXAttribute::title:
      return AXValue{w->title};
    default:
      return std::unexpected(AXError::failure);
  }
}

bool SimAccessibility::raise(ElementRef element) {
  {
    std::lock_guard lock(mutex_);
    raised_.push_back(element);
    if (!trusted_) return false;
  }
  // Only refs to windows still in the desktop can be raised. App refs give false, though the
  // attempt is already logged.
  if ((element & ~kIdMask) != kWindowTag) return false;
  const auto n = static_cast<WindowNumber>(element & kIdMask);
  if (!desktop_.window(n)) return false;
  desktop_.raiseWindow(n);
  return true;
}

void SimAccessibility::setTrusted(bool trusted) {
  std::lock_guard lock(mutex_);
  trusted_ = trusted;
}

void SimAccessibility::grantOnRequest(bool grant) {
  std::lock_guard lock(mutex_);
  grantOnRequest_ = grant;
}

void SimAccessibility::script(ElementRef element, AXAttribute attr, std::expected<AXValue, AXError> result) {
  std::lock_guard lock(mutex_);
  scripted_.insert_or_assign({element, attr}, std::move(result));
}

void SimAccessibility::setUnresponsive(ProcessID pid, bool unresponsive) {
  std::lock_guard lock(mutex_);
  if (unresponsive) {
    unresponsive_.insert(pid);
  } else {
    unresponsive_.erase(pid);
  }
}

void SimAccessibility::setFocusedWindow(ProcessID pid, std::optional<WindowNumber> n) {
  std::lock_guard lock(mutex_);
  // A stored nullopt stays distinct from never having set this pid; readApp then reports no value.
  focused_[pid] = n;
}

int SimAccessibility::trustRequests() const {
  std::lock_guard lock(mutex_);
  return trustRequests_;
}

std::vector<ElementRef> SimAccessibility::raised() const {
  std::lock_guard lock(mutex_);
  return raised_;
}

std::optional<Duration> SimAccessibility::timeoutOf(ElementRef element) const {
  std::lock_guard lock(mutex_);
  auto it = timeouts_.find(element);
  return it == timeouts_.end() ? std::nullopt : std::optional<Duration>(it->second);
}

std::vector<std::pair<ElementRef, AXAttribute>> SimAccessibility::reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

}  // namespace nimbra::sim
