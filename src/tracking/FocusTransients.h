#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

// The focus window's own passing windows: what its application opens for
// it (dialogs, menus, popups, tooltips), which stay clear together with it.
namespace nimbra::FocusTransients {

struct Transient {
  WindowNumber number = 0;
  std::optional<Rect> frame;  // none where the desktop does not say where it is
  friend bool operator==(const Transient&, const Transient&) = default;
};

// A record's frame in screen space, when its position and size are finite
// numbers and the size is positive.
std::optional<Rect> frameOf(const RawWindowRecord& record);

// The windows of `list` (front to back, order kept) that stay clear with
// window `locked` of process `pid`: windows of that same process only, and
// only those transient for `locked` (or for one of these, a dialog's own
// dialog), its modal dialogs, menus, popups and tooltips. Windows of any
// other process never are, whatever they claim to serve; `locked` itself is
// not listed.
std::vector<Transient> of(const WindowList& list, WindowNumber locked, ProcessID pid);

// The window the backdrop goes directly below in stationary mode: the
// backmost of `locked` and `transients` in `list`, so that a dialog the
// window manager put below its parent is not buried under the backdrop.
// `locked` when none of them lies behind it (or it is not in the list).
WindowNumber backmost(const WindowList& list, WindowNumber locked,
                      const std::vector<Transient>& transients);

}  // namespace nimbra::FocusTransients
