#pragma once

// Geometry reads of other applications' windows on a compositor desktop,
// from its IPC (CompositorWindows.h), standing in for an accessibility
// service. The compositors' sockets answer any client of the user, so no
// permission is asked for.
//
// Implements:
// - needsPermission() false, isTrusted() and requestTrust() true, no
//   settings link; readsFromMemory() true (the core reads geometry on its
//   main thread).
// - Elements: an application is 1 << 62 | pid, a window 2 << 62 | its
//   window id (the number the window list shows). applicationElement()
//   is 0 for a process that does not exist; windowElement() is 0 for a
//   window the compositor does not list.
// - Every attribute read is one read of the windows: moves are not
//   announced, so the geometry is only as fresh as the read. Nothing reads
//   unless the core asks.
// - Application attributes: focusedWindow = the focused window when that
//   process owns it, else its frontmost visible window; windows = its
//   windows front to back (hidden ones after the visible ones).
// - Window attributes: minimized = not visible (hidden, on a workspace not
//   shown, a tab behind another); position and size of the
//   frame with its title bar, in the top-left space of the primary output;
//   title.
// - raise(): the compositor's focus of that window.
// - Errors: a gone process or window is invalidElement, windows that
//   cannot be read are a failure (the socket's deadline bounds the wait), an
//   attribute of the other kind of element is failure, an attribute
//   without a value is noValue.

#include <optional>

#include <string>

#include "backends/wayland/CompositorWindows.h"
#include "platform/Accessibility.h"

namespace nimbra::wayland {

inline constexpr ElementRef kApplicationElement = ElementRef{1} << 62;
inline constexpr ElementRef kWindowElement = ElementRef{2} << 62;

class CompositorAccessibility final : public Accessibility {
 public:
  CompositorAccessibility(CompositorIpc& ipc, std::string procRoot = "/proc")
      : ipc_(ipc), procRoot_(std::move(procRoot)) {}

  bool needsPermission() const override { return false; }
  bool isTrusted() override { return true; }
  bool requestTrust() override { return true; }
  std::string settingsURL() override { return {}; }
  bool readsFromMemory() const override { return true; }

  ElementRef applicationElement(ProcessID pid) override;
  ElementRef windowElement(WindowNumber number) override;
  void setMessagingTimeout(ElementRef, Duration) override {}
  std::expected<AXValue, AXError> attribute(ElementRef element, AXAttribute attribute) override;
  bool raise(ElementRef element) override;

 private:
  CompositorIpc& ipc_;
  std::string procRoot_;
};

}  // namespace nimbra::wayland
