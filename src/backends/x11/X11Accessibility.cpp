/*
 * Answers accessibility queries on X11. An element packs its kind into the top two bits and a pid
 * or window id into the low 32 bits. Application elements list windows through the window server;
 * window elements read state, title and geometry from property, geometry and translate requests,
 * each waited on up to that element's time-out. Successful answers and existence checks are cached
 * until the window server's change count moves or kListMaxAge passes. mutex_ guards the cache and
 * the time-out table, and no lock is held while waiting on the server.
 */
#include "backends/x11/X11Accessibility.h"

#include <algorithm>
#include <filesystem>

#include "backends/x11/PropertyReads.h"
#include "backends/x11/ScreenSpace.h"

namespace nimbra::x11 {
namespace {

// The top two bits of an element hold its kind.
constexpr ElementRef kKindMask = ElementRef{3} << 62;

bool processExists(ProcessID pid) {
  std::error_code error;
  // An error while checking /proc counts as no process.
  return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid), error);
}

// A time-out stays a time-out, a server error means a bad element, and a lost connection falls
// through to failure.
AXError errorOf(ReplyError e) {
  switch (e) {
    case ReplyError::error:
      return AXError::invalidElement;
    case ReplyError::timedOut:
      return AXError::timedOut;
    case ReplyError::lost:
      break;
  }
  return AXError::failure;
}

}  // namespace

X11Accessibility::X11Accessibility(X11Connection& conn, X11WindowServer& windows,
                                   X11Workspace& workspace)
    : conn_(conn), windows_(windows), workspace_(workspace) {
  // Interns up front the atoms that the reads below look up by name.
  conn_.internAtoms({"_NET_FRAME_EXTENTS", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_NAME",
                     "UTF8_STRING"});
}

ElementRef X11Accessibility::applicationElement(ProcessID pid) {
  // 0 for a process that no longer exists.
  return processExists(pid) ? kApplicationElement | static_cast<std::uint32_t>(pid) : 0;
}

ElementRef X11Accessibility::windowElement(WindowNumber number) {
  // Window ids are 32-bit and nonzero.
  if (number <= 0 || number > 0xffffffffLL) return 0;
  const auto window = static_cast<xcb_window_t>(number);
  const ElementRef ref = kWindowElement | window;
  const auto changes = windows_.changeCount();
  {
    // The lock is dropped while the server is asked, so other callers are not held up for that
    // round trip.
    std::lock_guard lock(mutex_);
    if (answers(changes).existing.contains(window)) return ref;
  }
  // GetWindowAttributes only probes whether the window exists: an error or a time-out gives 0.
  auto attributes =
      conn_.awaitReply(xcb_get_window_attributes(conn_.raw(), window).sequence, timeoutOf(ref));
  if (!attributes) return 0;
  std::lock_guard lock(mutex_);
  answers(changes).existing.insert(window);
  return ref;
}

X11Accessibility::Answers& X11Accessibility::answers(std::uint64_t changes) {
  // A change announced since (or a read that began before it) starts afresh.
  if (answers_.changes != changes || std::chrono::steady_clock::now() >= answers_.expires) {
    // Clears both the existence set and the value cache, and sets a new expiry kListMaxAge from
    // now.
    answers_ = Answers{changes, deadlineIn(X11WindowServer::kListMaxAge), {}, {}};
  }
  return answers_;
}

void X11Accessibility::setMessagingTimeout(ElementRef element, Duration timeout) {
  std::lock_guard lock(mutex_);
  // Windows come and go for as long as the program runs; callers set the
  // time-out again before they read, so forgetting old ones keeps the
  // table small without changing any read.
  if (timeouts_.size() >= kMaxRememberedTimeouts && !timeouts_.contains(element)) timeouts_.clear();
  timeouts_[element] = timeout;
}

Duration X11Accessibility::timeoutOf(ElementRef element) {
  std::lock_guard lock(mutex_);
  auto it = timeouts_.find(element);
  // The default applies to elements that never had a time-out set.
  return it == timeouts_.end() ? kDefaultMessagingTimeout : it->second;
}

std::expected<AXValue, AXError> X11Accessibility::attribute(ElementRef element,
                                                            AXAttribute attribute) {
  // The low 32 bits are the pid or the window id.
  const auto id = static_cast<std::uint32_t>(element & 0xffffffffu);
  const Duration timeout = timeoutOf(element);
  switch (element & kKindMask) {
    case kApplicationElement:
      return applicationAttribute(static_cast<ProcessID>(id), attribute, timeout);
    case kWindowElement:
      return windowAttribute(id, attribute, timeout);
    default:
      return std::unexpected(AXError::invalidElement);
  }
}

std::expected<AXValue, AXError> X11Accessibility::applicationAttribute(ProcessID pid,
                                                                       AXAttribute attribute,
                                                                       Duration timeout) {
  // Only these two attributes belong to applications.
  if (attribute != AXAttribute::focusedWindow && attribute != AXAttribute::windows) {
    return std::unexpected(AXError::failure);
  }
  if (!processExists(pid)) return std::unexpected(AXError::invalidElement);
  const Deadline deadline = deadlineIn(timeout);
  auto all = windows_.windows(timeout);
  // With no list, a lost connection is a failure and anything else a time-out.
  if (!all) return std::unexpected(conn_.isLost() ? AXError::failure : AXError::timedOut);
  AXList list;
  for (const auto& w : *all) {
    // Only managed windows of normal kind that belong to this pid are listed.
    if (w.managed && w.pid == pid && w.kind == WindowKind::normal) {
      list.push_back(AXElement{kWindowElement | w.number});
    }
  }
  if (attribute == AXAttribute::windows) return list;
  // The time left after the listing goes to the active-window query; it is clamped at zero once
  // the deadline has passed.
  const auto left =
      std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
  // The active window counts only if it is in this application's list; otherwise the first window
  // is returned.
  if (auto active = workspace_.currentActiveWindow(std::max(left, Duration::zero()))) {
    for (const auto& item : list) {
      if (item->ref == (kWindowElement | *active)) return *item;
    }
  }
  if (list.empty()) return std::unexpected(AXError::noValue);
  return *list.front();
}

std::expected<AXValue, AXError> X11Accessibility::windowAttribute(xcb_window_t window,
                                                                  AXAttribute attribute,
                                                                  Duration timeout) {
  const auto changes = windows_.changeCount();
  {
    std::lock_guard lock(mutex_);
    auto& kept = answers(changes).values;
    // A cached answer from the same change count is returned without asking the server.
    if (auto it = kept.find({window, attribute}); it != kept.end()) return it->second;
  }
  auto value = readWindowAttribute(window, attribute, timeout);
  // Failures are not kept: a window that timed out is asked again.
  if (value) {
    std::lock_guard lock(mutex_);
    answers(changes).values[{window, attribute}] = *value;
  }
  return value;
}

std::expected<AXValue, AXError> X11Accessibility::readWindowAttribute(xcb_window_t window,
                                                                      AXAttribute attribute,
                                                                      Duration timeout) {
  auto* c = conn_.raw();
  const Deadline deadline = deadlineIn(timeout);
  auto property = [&](const char* name, std::uint32_t longs) {
    return xcb_get_property(c, 0, window, conn_.atom(name), XCB_ATOM_ANY, 0, longs).sequence;
  };
  switch (attribute) {
    case AXAttribute::minimized: {
      // Asks for up to 64 state atoms.
      auto state = conn_.await<xcb_get_property_reply_t>(property("_NET_WM_STATE", 64), deadline);
      if (!state) return std::unexpected(errorOf(state.error()));
      const auto atoms = PropertyReads::cardinals(**state);
      return std::ranges::find(atoms, conn_.atom("_NET_WM_STATE_HIDDEN")) != atoms.end();
    }
    case AXAttribute::title: {
      const auto net = property("_NET_WM_NAME", PropertyReads::kTitleLongs);
      // Both requests go out before either is awaited, so the two round trips overlap.
      const auto plain = xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0,
                                          PropertyReads::kTitleLongs)
                             .sequence;
      PropertyReads::Replies r{conn_.await<xcb_get_property_reply_t>(net, deadline),
                               conn_.await<xcb_get_property_reply_t>(plain, deadline),
                               {},
                               {},
                               {},
                               {}};
      // Only a failed _NET_WM_NAME read is an error; a failed WM_NAME read counts as no title.
      if (!r.netName) return std::unexpected(errorOf(r.netName.error()));
      // A throwaway window record: fill() sets more than the title, but only the title is read
      // here.
      X11Window w;
      PropertyReads::fill(w, r, conn_);
      if (!w.title) return std::unexpected(AXError::noValue);
      return *w.title;
    }
    case AXAttribute::position:
    case AXAttribute::size: {
      const auto geometry = xcb_get_geometry(c, window).sequence;
      // Geometry's x and y are relative to the parent, so the origin is translated to root
      // coordinates instead.
      const auto origin = xcb_translate_coordinates(c, window, conn_.root(), 0, 0).sequence;
      const auto extents = property("_NET_FRAME_EXTENTS", 4);
      auto g = conn_.await<xcb_get_geometry_reply_t>(geometry, deadline);
      auto o = conn_.await<xcb_translate_coordinates_reply_t>(origin, deadline);
      auto e = conn_.await<xcb_get_property_reply_t>(extents, deadline);
      if (!g) return std::unexpected(errorOf(g.error()));
      if (!o) return std::unexpected(errorOf(o.error()));
      auto sides = e ? PropertyReads::cardinals(**e) : std::vector<std::uint32_t>{};
      // Missing or malformed extents count as no frame.
      if (sides.size() != 4) sides = {0, 0, 0, 0};  // left, right, top, bottom
      const double border = (*g)->border_width;
      // The outer top-left of the frame. For example, origin (100, 50), border 0 and extents left
      // 2, top 30 give (98, 20).
      const Point topLeft{(*o)->dst_x - border - sides[0], (*o)->dst_y - border - sides[2]};
      if (attribute == AXAttribute::position) {
        return AXGeometryValue{kAXPointType, toTopLeftSpace(topLeft, windows_.primaryMonitor())};
      }
      // For example, width 800 with border 0 and left and right extents of 2 gives 804.
      return AXGeometryValue{kAXSizeType, Point{(*g)->width + 2 * border + sides[0] + sides[1],
                                                (*g)->height + 2 * border + sides[2] + sides[3]}};
    }
    case AXAttribute::focusedWindow:
    case AXAttribute::windows:
      // Windows do not answer application attributes, so these fall through to failure.
      break;
  }
  return std::unexpected(AXError::failure);
}

bool X11Accessibility::raise(ElementRef element) {
  // Only window elements can be raised.
  if ((element & kKindMask) != kWindowElement) return false;
  return workspace_.activateWindow(static_cast<xcb_window_t>(element & 0xffffffffu));
}

}  // namespace nimbra::x11
