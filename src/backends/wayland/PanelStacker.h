#pragma once

// A desktop bridge that can keep a window of ours directly below another
// application's window (KWin's script can; no Wayland protocol can). Given
// one, the panel host makes stationary panels plain toplevels that the
// bridge finds by our process and the panel's title.

#include <string>

#include "platform/Geometry.h"
#include "platform/Identifiers.h"

namespace nimbra::wayland {

class PanelStacker {
 public:
  virtual ~PanelStacker() = default;
  // Keeps the panel titled `title` directly below window `anchor`, covering
  // `layoutFrame` (its output, in the compositor's layout). The panel may
  // not be mapped yet: the bridge applies it once the window appears.
  // False when the anchor is unknown.
  virtual bool keepBelow(const std::string& title, const Rect& layoutFrame, WindowNumber anchor) = 0;
  // The panel is going away (unmapped or closed).
  virtual void release(const std::string& title) = 0;
  // The panel's number in the window list; 0 while the desktop has not
  // reported it.
  virtual WindowNumber windowNumberOf(const std::string& title) const = 0;
};

}  // namespace nimbra::wayland
