#pragma once

// Geometry reads of other applications' windows on a KWin desktop, from the
// script's last report, standing in for an accessibility service. KWin's
// script sees every window, so no permission is asked for.
//
// Implements:
// - needsPermission() false, isTrusted() and requestTrust() true, no
//   settings link; readsFromMemory() true (the core reads geometry on its
//   main thread).
// - Elements: an application is 1 << 62 | pid, a window 2 << 62 | its
//   window number. applicationElement() is 0 for a process that does not
//   exist; windowElement() is 0 for a window the report does not hold.
// - Application attributes: focusedWindow = KWin's active window when that
//   process owns it, else its frontmost window that is not minimised;
//   windows = its windows front to back.
// - Window attributes: minimized, position and size of the frame (top-left
//   space of the primary output), title (the caption).
// - raise(): activates the window through the script (KWin raises it).
// - Errors: a gone process or window is invalidElement, an attribute of
//   the other kind of element is failure, a window without a title noValue.
//
// Threads: reads from any thread.

#include <string>

#include "backends/kwin/KWinWindowServer.h"
#include "backends/kwin/KWinWorkspace.h"
#include "platform/Accessibility.h"

namespace nimbra::kwin {

inline constexpr ElementRef kApplicationElement = ElementRef{1} << 62;
inline constexpr ElementRef kWindowElement = ElementRef{2} << 62;

class KWinAccessibility final : public Accessibility {
 public:
  KWinAccessibility(KWinWindowServer& windows, KWinWorkspace& workspace, std::string procRoot = "/proc")
      : windows_(windows), workspace_(workspace), procRoot_(std::move(procRoot)) {}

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
  std::expected<AXValue, AXError> applicationAttribute(ProcessID pid, AXAttribute attribute);
  KWinWindowServer& windows_;
  KWinWorkspace& workspace_;
  std::string procRoot_;
};

}  // namespace nimbra::kwin
