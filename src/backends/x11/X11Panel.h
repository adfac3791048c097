#pragma once

// One backdrop panel on X11: an override-redirect window of depth 32 (when
// the server offers such a visual) covering one screen, painted with cairo.
//
// Implements:
// - Identity for the window list: WM_NAME and _NET_WM_NAME = the title,
//   WM_CLASS "brisval-nimbra", "BrisvalNimbra", _NET_WM_PID = our process,
//   _NET_WM_WINDOW_TYPE_NORMAL. The window list leaves desktop windows out
//   and lifts docks, utilities and the like to higher layers; the ordering
//   check looks for our panels among ordinary windows of layer 0, which
//   only the normal type gives. A floating panel adds _NET_WM_STATE_ABOVE
//   (the floating layer); a panel on all workspaces is sticky, skips the
//   taskbar and pager and sits on every desktop (_NET_WM_DESKTOP all).
// - orderBelow(anchor): the anchor is a client window; its top-level frame
//   (the ancestor whose parent is the root) is looked up, and the panel is
//   restacked directly below it (checked ConfigureWindow, sibling + Below),
//   or directly below the host's previous panel when that one was just
//   ordered below the same frame, so the panels follow in list order. A
//   refused request (window gone, not a sibling) gives false and leaves the
//   panel as it was. The panel is then mapped if it was not.
// - orderFront(): raised to the top of the stack (override-redirect windows
//   are not managed, so stack mode Above is final until someone restacks).
// - orderOut(): unmapped. close(): destroyed; number 0 from then on.
// - Clicks: a stationary panel takes button presses; buttons 1 and 3 post
//   onMouseDown to the main loop, the wheel (4 to 7) and others are
//   swallowed. A panel that ignores the mouse has an empty input shape, so
//   every click goes to the window below.
// - setOpacity(): _NET_WM_WINDOW_OPACITY (CARDINAL, 0 to 0xffffffff), which
//   a compositing manager applies to the whole window; removed at 1. Without
//   a compositor nothing draws it and the panel shows as styled (the
//   capabilities then say fadesOpacity = false and the core does not fade).
// - setCutout(): the covered part drawn into a 1-bit pixmap and applied as
//   the bounding shape with ONE ShapeMask request, so a compositor never sees
//   a half-updated shape.
// - applyStyle() and Expose repaint the whole panel (PanelPainter). The
//   glass asks the compositor to blur: _KDE_NET_WM_BLUR_BEHIND_REGION (empty:
//   the whole window, clipped by its shape) and _NIMBRA_BLUR = 1, both
//   removed while the glass is hidden.
// - Snapshot: when the layers ask for it, or no compositor runs, the panel
//   paints over a blurred picture of its screen area, taken just before it is
//   mapped (GetImage of the root) and again on every later show.
// - A compositor that stops under a shown panel: the panel steps off screen
//   for kResnapDelay, so the windows it covered can draw themselves again,
//   then takes its picture and comes back (isVisible() stays true). Nothing
//   tells when they are done; a slow one shows up unfinished in the picture.
//
// Not implemented:
// - Keeping the program's own windows in front of a compatibility panel: a
//   panel is raised only when it goes from hidden to shown (the coordinator
//   calls orderFront() on hidden panels alone), so an own window shown later
//   (the menu, an override-redirect popup) lands above it by itself; one
//   shown earlier is raised again by its owner after the panel appears
//   (stack mode Above on its own window), never by the panel.

#include <xcb/xcb.h>

#include <memory>
#include <optional>

#include "model/Signal.h"
#include "platform/PanelHost.h"
#include "backends/x11/PanelShared.h"

namespace nimbra::x11 {

class X11Panel final : public Panel {
 public:
  static constexpr Duration kResnapDelay = std::chrono::milliseconds(150);

  X11Panel(std::shared_ptr<PanelShared> shared, const PanelSpec& spec);
  ~X11Panel() override;
  X11Panel(const X11Panel&) = delete;
  X11Panel& operator=(const X11Panel&) = delete;

  bool orderBelow(WindowNumber anchor) override;
  void orderFront() override;
  void orderOut() override;
  void close() override;
  bool isVisible() const override { return window_ != XCB_NONE && (mapped_ || resnap_.active()); }
  WindowNumber windowNumber() const override { return window_; }
  Rect frame() const override { return spec_.frame; }
  void applyStyle(const BackdropLayers& layers) override;
  void setCutout(const Cutout& cutout) override;
  void setOpacity(double opacity) override;

  // Paints again, as what the desktop can show may have changed; takes a
  // new picture when the panel now needs one.
  void refresh();

 private:
  void create();
  void describe();
  void listen();
  void show();
  void repaint();
  void updateBlurHint();
  bool wantsSnapshot() const;
  std::optional<xcb_window_t> topLevelFrame(xcb_window_t window);
  X11Panel* previousPanel() const;

  std::shared_ptr<PanelShared> shared_;
  PanelSpec spec_;
  Rect area_;  // root coordinates, whole pixels
  xcb_window_t window_ = XCB_NONE;
  bool mapped_ = false;
  xcb_window_t belowFrame_ = XCB_NONE;
  BackdropLayers layers_;
  SurfacePtr surface_;
  std::optional<ArgbImage> picture_;  // sharp, as taken
  SurfacePtr snapshot_;               // blurred, as painted
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Connection expose_;
  Connection button_;
  Connection map_;
  Connection unmap_;
  TaskHandle resnap_;
};

}  // namespace nimbra::x11
