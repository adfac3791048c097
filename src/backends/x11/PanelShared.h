#pragma once

// What every panel of one X11PanelHost shares: the connection, the loop, the
// 32-bit visual and its colormap, the grain texture, the conversion from
// screen space, the compositor's capabilities and the panels themselves (so
// that each panel can stack below the one ordered before it).

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "backends/pixels/ArgbImage.h"
#include "backends/x11/ScreenSnapshot.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

class X11Panel;

struct PanelShared {
  X11Connection& conn;
  MainLoop& loop;
  // The depth-32 TrueColor visual, or the root's when the server has none
  // (the panels are then opaque whatever a compositor does).
  xcb_visualtype_t* visual = nullptr;
  std::uint8_t depth = 0;
  xcb_colormap_t colormap = XCB_NONE;
  std::optional<pixels::ArgbImage> grain;
  // Screen space to root coordinates.
  std::function<Rect(const Rect&)> toRoot;
  std::function<PanelCapabilities()> capabilities;
  std::vector<X11Panel*> panels;  // in creation order
};

// Waits (bounded) until the server has handled `cookie`, a checked request
// without reply, and tells whether it succeeded.
bool requestSucceeded(X11Connection& conn, xcb_void_cookie_t cookie);

}  // namespace nimbra::x11
