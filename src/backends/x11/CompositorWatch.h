#pragma once

// What the desktop's compositing manager lets a panel show.
//
// Implements:
// - translucent: some client owns the selection _NET_WM_CM_S<screen>, as
//   every compositing manager does while it runs.
// - blur: confirmed when that manager is KWin (the selection owner's, or the
//   window manager's, WM_CLASS or _NET_WM_NAME says "kwin"), which honours
//   _KDE_NET_WM_BLUR_BEHIND_REGION. Any other manager may blur the panels
//   through a rule on _NIMBRA_BLUR (see README.md), which nothing lets us
//   verify: unconfirmed. None without a compositing manager.
// - Changes through XFixes selection notifications (owner set, owner window
//   destroyed, owner's client closed): the answer is read again and, when it
//   differs, `onChanged` runs on the main thread.
//
// Not implemented:
// - Without the XFixes extension the answer is read once and never changes.

#include <xcb/xcb.h>

#include <functional>

#include "model/Signal.h"
#include "platform/PanelHost.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

class CompositorWatch {
 public:
  CompositorWatch(X11Connection& conn, std::function<void()> onChanged);
  PanelCapabilities capabilities() const { return current_; }

 private:
  PanelCapabilities read();
  bool isKwin(xcb_window_t window);

  X11Connection& conn_;
  std::function<void()> onChanged_;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  PanelCapabilities current_{false, BlurSupport::none};
  Connection notify_;
};

}  // namespace nimbra::x11
