#pragma once

// Simulated accessibility over the simulated desktop's windows. Every
// application and window has an element; window frames are reported in the
// top-left space (origin at the top left of the primary screen, y down), as
// the real service reports them. Reads can be scripted to fail, time out or
// answer with a value of another kind; a raise brings the window to the front.

#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "platform/Accessibility.h"
#include "backends/sim/SimDesktop.h"

namespace nimbra::sim {

class SimAccessibility final : public Accessibility {
 public:
  explicit SimAccessibility(SimDesktop& desktop) : desktop_(desktop) {}

  bool needsPermission() const override;
  bool isTrusted() override;
  bool requestTrust() override;
  std::string settingsURL() override { return "sim://settings/accessibility"; }
  ElementRef applicationElement(ProcessID pid) override;
  // 0 unless the desktop was set to name windows (setNamesWindows), as a
  // desktop without exact window elements answers.
  ElementRef windowElement(WindowNumber number) override;
  void setMessagingTimeout(ElementRef element, Duration timeout) override;
  std::expected<AXValue, AXError> attribute(ElementRef element, AXAttribute attribute) override;
  bool raise(ElementRef element) override;

  // --- Control
  void setTrusted(bool trusted);
  // Grant the permission when the prompt is shown (the next requestTrust).
  void grantOnRequest(bool grant);
  // Whether windowElement() names windows by their number (off by default).
  void setNamesWindows(bool names);
  // Reads answered from memory, as a compositor desktop's are (off by default).
  void setReadsFromMemory(bool fromMemory) { readsFromMemory_ = fromMemory; }
  bool readsFromMemory() const override { return readsFromMemory_; }
  // Whether the desktop asks for a permission at all (on by default).
  void setNeedsPermission(bool needs);
  // Element references the test can script.
  static ElementRef appElement(ProcessID pid);
  static ElementRef elementOfWindow(WindowNumber n);
  // Every read of `attribute` on `element` answers `result` from now on.
  void script(ElementRef element, AXAttribute attribute, std::expected<AXValue, AXError> result);
  // Every read of any element of `pid` times out.
  void setUnresponsive(ProcessID pid, bool unresponsive);
  // The focused window of `pid` (default: its front on-screen window).
  void setFocusedWindow(ProcessID pid, std::optional<WindowNumber> n);

  // --- Observation
  int trustRequests() const;
  std::vector<ElementRef> raised() const;
  std::optional<Duration> timeoutOf(ElementRef element) const;
  // Reads made, as (element, attribute), in order.
  std::vector<std::pair<ElementRef, AXAttribute>> reads() const;

 private:
  std::expected<AXValue, AXError> read(ElementRef element, AXAttribute attribute);
  std::expected<AXValue, AXError> readApp(ProcessID pid, AXAttribute attribute);
  std::expected<AXValue, AXError> readWindow(WindowNumber n, AXAttribute attribute);
  ProcessID pidOf(ElementRef element);

  SimDesktop& desktop_;
  mutable std::mutex mutex_;
  bool trusted_ = false;
  bool namesWindows_ = false;
  bool readsFromMemory_ = false;
  bool needsPermission_ = true;
  bool grantOnRequest_ = false;
  int trustRequests_ = 0;
  std::map<std::tuple<ElementRef, AXAttribute>, std::expected<AXValue, AXError>> scripted_;
  std::set<ProcessID> unresponsive_;
  std::map<ProcessID, std::optional<WindowNumber>> focused_;
  std::map<ElementRef, Duration> timeouts_;
  std::vector<ElementRef> raised_;
  std::vector<std::pair<ElementRef, AXAttribute>> reads_;
};

}  // namespace nimbra::sim
