#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"

namespace nimbra {

// One field of a window record as the window server gives it: absent, a
// number, a text. Anything of another kind arrives as absent.
using RawValue = std::variant<std::monostate, double, std::string>;

// The size part of a window's bounds, only present when the bounds are a
// dictionary; each entry may still be absent or of the wrong kind.
struct RawBounds {
  RawValue width;
  RawValue height;
  // The bottom-left corner in screen space; absent where the desktop does
  // not tell where its windows are.
  RawValue x;
  RawValue y;
};

// What a window is for, as far as the desktop says (RawWindowRecord::role).
// Absent or any other text: an ordinary window.
inline constexpr const char* kWindowRoleDialog = "dialog";
inline constexpr const char* kWindowRoleModalDialog = "modal-dialog";
inline constexpr const char* kWindowRoleMenu = "menu";
// A window placed by its application alone (X11 override-redirect), such as
// a menu drawn without saying so.
inline constexpr const char* kWindowRolePopup = "popup";
inline constexpr const char* kWindowRoleTooltip = "tooltip";

// One entry of the on-screen window list, exactly as read. The core decides
// what a missing or odd field means; the backend never fills in defaults.
struct RawWindowRecord {
  RawValue number;    // window number
  RawValue ownerPID;  // owning process
  RawValue layer;     // window layer (0 = ordinary windows)
  RawValue alpha;     // opacity 0..1
  RawValue name;      // window title
  std::optional<RawBounds> bounds;
  RawValue role;          // a kWindowRole text
  RawValue transientFor;  // number of the window this one serves (a dialog's parent)
  // 1 when the desktop says the window is full-screen, 0 when it says it is
  // not; absent where the desktop does not say (its frame is judged then).
  RawValue fullScreen;
};

// One read of the on-screen window list, front to back.
using WindowList = std::vector<RawWindowRecord>;

struct Screen {
  Rect frame;         // whole screen, in screen space
  Rect visibleFrame;  // without menu bar and docks
  friend bool operator==(const Screen&, const Screen&) = default;
};

class WindowServer {
 public:
  virtual ~WindowServer() = default;

  // The on-screen windows (desktop elements excluded), front to back, read in
  // one batch. Includes the program's own panels. Empty when the list cannot
  // be read.
  virtual WindowList onScreenWindows() = 0;

  // The screens in order; the first is the primary screen, whose bottom-left
  // corner is the origin of screen space. Empty when none can be read. Frames
  // may be empty or non-finite; callers filter.
  virtual std::vector<Screen> screens() = 0;
};

}  // namespace nimbra
