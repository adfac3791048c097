#pragma once

// The two properties that ask a compositing manager to blur what lies behind
// a window: _KDE_NET_WM_BLUR_BEHIND_REGION (empty: the whole window, cut by
// its shape), which KWin honours, and _NIMBRA_BLUR = 1 for a rule in any
// other compositor (see README.md). The backdrop panels and the tray's panel
// window carry the same pair, so one compositor rule serves both.

#include <xcb/xcb.h>

#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

// Sets both properties on `window` (any client's window: ids are the
// server's), or removes them when `blur` is false. Flushes the connection.
void setBlurHints(X11Connection& conn, xcb_window_t window, bool blur);

}  // namespace nimbra::x11
