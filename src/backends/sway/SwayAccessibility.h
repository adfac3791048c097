#pragma once

// Geometry reads of other applications' windows on a sway desktop, from
// the layout tree, standing in for an accessibility service. sway's socket
// answers any client, so no permission is asked for.
//
// Implements:
// - needsPermission() false, isTrusted() and requestTrust() true, no
//   settings link.
// - Elements: an application is 1 << 62 | pid, a window 2 << 62 | its
//   container id (the number the window list shows). applicationElement()
//   is 0 for a process that does not exist; windowElement() is 0 for a
//   container the tree does not hold.
// - Every attribute read is one GET_TREE: sway announces no moves, so the
//   geometry is only as fresh as the read. Nothing reads the tree unless
//   the core asks.
// - Application attributes: focusedWindow = the focused window when that
//   process owns it, else its frontmost visible window; windows = its
//   windows front to back (hidden ones after the visible ones).
// - Window attributes: minimized = not visible (in the scratchpad, on a
//   workspace not shown, a tab behind another); position and size of the
//   frame with its title bar, in the top-left space of the primary output;
//   title.
// - raise(): `[con_id=N] focus`.
// - Errors: a gone process or window is invalidElement, a tree that cannot
//   be read is failure (the socket's deadline bounds the wait), an
//   attribute of the other kind of element is failure, an attribute
//   without a value is noValue.

#include <optional>

#include "backends/sway/SwayWindowServer.h"
#include "backends/sway/SwayWorkspace.h"
#include "platform/Accessibility.h"

namespace nimbra::sway {

inline constexpr ElementRef kApplicationElement = ElementRef{1} << 62;
inline constexpr ElementRef kWindowElement = ElementRef{2} << 62;

class SwayAccessibility final : public Accessibility {
 public:
  SwayAccessibility(SwayIpc& ipc, SwayWorkspace& workspace, std::string procRoot = "/proc")
      : ipc_(ipc), workspace_(workspace), procRoot_(std::move(procRoot)) {}

  bool needsPermission() const override { return false; }
  bool isTrusted() override { return true; }
  bool requestTrust() override { return true; }
  std::string settingsURL() override { return {}; }

  ElementRef applicationElement(ProcessID pid) override;
  ElementRef windowElement(WindowNumber number) override;
  void setMessagingTimeout(ElementRef, Duration) override {}
  std::expected<AXValue, AXError> attribute(ElementRef element, AXAttribute attribute) override;
  bool raise(ElementRef element) override;

 private:
  std::optional<SwayTree> tree();
  SwayIpc& ipc_;
  SwayWorkspace& workspace_;
  std::string procRoot_;
};

}  // namespace nimbra::sway
