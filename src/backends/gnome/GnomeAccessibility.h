#pragma once

// Geometry reads of other applications' windows in a GNOME session, from
// the extension's last report, standing in for an accessibility service
// (no permission is asked for: the extension answers the program alone).
//
// Implements:
// - readsFromMemory() true: the core reads geometry on its main thread.
// - Elements: an application is 1 << 62 | pid, a window 2 << 62 | the
//   shell's window id. applicationElement() is 0 for a process that does
//   not exist; windowElement() is 0 for a window the shell does not list.
// - Application attributes: focusedWindow = the focus window when that
//   process owns it, else its top-most window that is not minimised;
//   windows = its windows front to back.
// - Window attributes: minimized; position and size of the frame, relative
//   to the primary monitor's top left; title.
// - raise(): the extension activates the window.
// - Errors: a gone process or window is invalidElement, an attribute of the
//   other kind of element is failure, an empty title is noValue.

#include <string>

#include "backends/gnome/GnomeShellClient.h"
#include "backends/gnome/GnomeWindowCache.h"
#include "platform/Accessibility.h"
#include "platform/MainLoop.h"

namespace nimbra::gnome {

inline constexpr ElementRef kApplicationElement = ElementRef{1} << 62;
inline constexpr ElementRef kWindowElement = ElementRef{2} << 62;

class GnomeAccessibility final : public Accessibility {
 public:
  GnomeAccessibility(GnomeShellClient& client, const GnomeWindowCache& cache, MainLoop& loop,
                     std::string procRoot = "/proc")
      : client_(client), cache_(cache), loop_(loop), procRoot_(std::move(procRoot)) {}

  bool needsPermission() const override { return false; }
  bool isTrusted() override { return true; }
  bool requestTrust() override { return true; }
  std::string settingsURL() override { return {}; }
  bool readsFromMemory() const override { return true; }

  ElementRef applicationElement(ProcessID pid) override;
  ElementRef windowElement(WindowNumber number) override;
  void setMessagingTimeout(ElementRef, Duration) override {}
  std::expected<AXValue, AXError> attribute(ElementRef element, AXAttribute attribute) override;
  // Any thread: the activation is posted to the main thread, which owns the bus.
  bool raise(ElementRef element) override;

 private:
  std::expected<AXValue, AXError> applicationAttribute(const ShellSnapshot& s, ProcessID pid,
                                                       AXAttribute attribute) const;
  GnomeShellClient& client_;
  const GnomeWindowCache& cache_;
  MainLoop& loop_;
  std::string procRoot_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbra::gnome
