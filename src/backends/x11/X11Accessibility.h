#pragma once

// Geometry reads of other applications' windows on an X11 desktop, standing
// in for an accessibility service. X11 lets any client read any window, so
// no permission is asked for.
//
// Implements:
// - needsPermission() false, isTrusted() and requestTrust() true, no
//   settings link.
// - Elements: an application is 1 << 62 | pid, a window 2 << 62 | its
//   window id (the client window, the number the window list shows).
//   applicationElement() is 0 for a process that does not exist;
//   windowElement() is 0 for a window the server does not know.
// - Application attributes: focusedWindow = _NET_ACTIVE_WINDOW when that
//   process owns it, else its frontmost normal window; windows = its
//   normal client windows front to back, minimised ones included.
// - Window attributes: minimized = _NET_WM_STATE_HIDDEN; position and size
//   of the frame (the client's rectangle in root coordinates grown by
//   _NET_FRAME_EXTENTS) in the top-left space of the primary monitor, as
//   point and size values; title as the window list reads it. One batched
//   round trip per read.
// - raise() sends the activation message for the window.
// - Errors: a gone process or window is invalidElement, a server that does
//   not answer within the element's messaging time-out (1 s unless set) is
//   timedOut, a lost connection or an attribute of the other kind of
//   element is failure, an attribute without a value is noValue.
//
// Threads: reads come from work queues. They only send requests and await
// their replies (XCB serialises both) and read the window server's locked
// caches; events are handled on the main thread alone, and the drain that
// a read's wait makes necessary is posted there.

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/Accessibility.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11WindowServer.h"
#include "backends/x11/X11Workspace.h"

namespace nimbra::x11 {

inline constexpr ElementRef kApplicationElement = ElementRef{1} << 62;
inline constexpr ElementRef kWindowElement = ElementRef{2} << 62;
inline constexpr Duration kDefaultMessagingTimeout = std::chrono::seconds(1);

class X11Accessibility final : public Accessibility {
 public:
  X11Accessibility(X11Connection& conn, X11WindowServer& windows, X11Workspace& workspace);

  bool needsPermission() const override { return false; }
  bool isTrusted() override { return true; }
  bool requestTrust() override { return true; }
  std::string settingsURL() override { return {}; }

  ElementRef applicationElement(ProcessID pid) override;
  ElementRef windowElement(WindowNumber number) override;
  void setMessagingTimeout(ElementRef element, Duration timeout) override;
  std::expected<AXValue, AXError> attribute(ElementRef element, AXAttribute attribute) override;
  bool raise(ElementRef element) override;

 private:
  Duration timeoutOf(ElementRef element);
  std::expected<AXValue, AXError> applicationAttribute(ProcessID pid, AXAttribute attribute,
                                                       Duration timeout);
  std::expected<AXValue, AXError> windowAttribute(xcb_window_t window, AXAttribute attribute,
                                                  Duration timeout);
  std::expected<AXValue, AXError> readWindowAttribute(xcb_window_t window, AXAttribute attribute,
                                                      Duration timeout);
  // Answers about windows, kept while the window server announces no change
  // and for at most X11WindowServer::kListMaxAge: a compatibility pass asks
  // the same questions many times a second.
  struct Answers {
    std::uint64_t changes = 0;
    Deadline expires;
    std::map<std::pair<xcb_window_t, AXAttribute>, AXValue> values;
    std::set<xcb_window_t> existing;
  };
  // The answers still valid (mutex_ held).
  Answers& answers(std::uint64_t changes);

  X11Connection& conn_;
  X11WindowServer& windows_;
  X11Workspace& workspace_;
  std::mutex mutex_;
  static constexpr std::size_t kMaxRememberedTimeouts = 1024;
  std::map<ElementRef, Duration> timeouts_;
  Answers answers_;
};

}  // namespace nimbra::x11
