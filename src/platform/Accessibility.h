#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Time.h"
#include "platform/Workspace.h"

namespace nimbra {

// An opaque reference to an accessibility element (an application or one of
// its windows). 0 is no element.
using ElementRef = std::uint64_t;

enum class AXAttribute { focusedWindow, windows, minimized, position, size, title };

enum class AXError {
  failure,         // the attribute is unsupported or the read failed
  noValue,         // the attribute exists but holds nothing
  timedOut,        // the application did not answer within the time-out
  invalidElement,  // the element (or its process) is gone
  notTrusted,      // the program lacks the permission
};

// A geometric value as the accessibility service packs it. `type` is the
// packed kind (1 = point, 2 = size, anything else another kind); `value` is
// absent when it cannot be unpacked.
struct AXGeometryValue {
  int type = 0;
  std::optional<Point> value;  // for a size: x = width, y = height
};

// An element value (kept distinct from numbers in AXValue).
struct AXElement {
  ElementRef ref = 0;
  friend bool operator==(const AXElement&, const AXElement&) = default;
};

// A list attribute: each item an element, or nullopt for an item of another kind.
using AXList = std::vector<std::optional<AXElement>>;

// Element | list | boolean | geometry | text | other kind (monostate).
using AXValue = std::variant<std::monostate, AXElement, AXList, bool, AXGeometryValue, std::string>;

inline constexpr int kAXPointType = 1;
inline constexpr int kAXSizeType = 2;

// Reads other applications' windows. Reads may be made from any thread; each
// may fail or time out on its own, and none ever throws.
class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // Whether this desktop asks the user for a permission before windows can
  // be read at all. False where reads are always allowed: an interface then
  // hides the permission row instead of offering a button that opens nothing.
  virtual bool needsPermission() const = 0;
  // Whether the program holds the permission. Never blocks.
  virtual bool isTrusted() = 0;
  // Asks the system to prompt the user when not yet trusted; returns the
  // trusted state now (usually still false).
  virtual bool requestTrust() = 0;
  // The settings page where the user grants the permission, as a link.
  virtual std::string settingsURL() = 0;
  // Whether reads answer from what the desktop already reported (a
  // compositor's window list read moments ago) rather than by asking the
  // application: cheap and never stalled by a busy application, so they
  // may be made on the main thread.
  virtual bool readsFromMemory() const { return false; }

  // The element of the application `pid`; 0 when pid is not a process.
  virtual ElementRef applicationElement(ProcessID pid) = 0;
  // The element of the window with this window-list number, where the
  // desktop can name a window exactly; 0 when it cannot or the window is
  // gone (callers then find the window by its title).
  virtual ElementRef windowElement(WindowNumber number) = 0;
  // How long reads of `element` may wait for its application.
  virtual void setMessagingTimeout(ElementRef element, Duration timeout) = 0;
  virtual std::expected<AXValue, AXError> attribute(ElementRef element, AXAttribute attribute) = 0;
  // Brings the window element above its application's other windows. The
  // result is advisory.
  virtual bool raise(ElementRef element) = 0;
};

}  // namespace nimbra
