#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/BackdropLayers.h"
#include "platform/Cutout.h"
#include "platform/Geometry.h"
#include "platform/Identifiers.h"

namespace nimbra {

enum class PanelLevel { normal, floating };

// How a panel is created. A stationary panel sits at the normal level, takes
// clicks and carries a recognisable title; a compatibility panel floats and
// lets clicks through.
struct PanelSpec {
  Rect frame;                 // the screen's frame, in screen space
  std::string title;          // empty: no title
  PanelLevel level = PanelLevel::normal;
  bool ignoresMouse = false;
  // Joins all workspaces, stays out of window cycling, may sit beside
  // full-screen windows.
  bool allWorkspaces = true;
  // Called on the main thread (posted through the main loop) on a left or
  // right mouse-down inside the panel. Scroll events are swallowed.
  std::function<void()> onMouseDown;
};

// One borderless, transparent backdrop panel covering a screen. All calls on
// the main thread. Destroying the panel closes it.
class Panel {
 public:
  virtual ~Panel() = default;

  // Orders the panel directly below the window `anchor`. Returns false when
  // the request was refused at once; a window manager may also accept it and
  // undo it later, which only the window list shows.
  virtual bool orderBelow(WindowNumber anchor) = 0;
  // Shows the panel above ordinary windows of its level.
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  virtual void close() = 0;
  virtual bool isVisible() const = 0;
  // The panel's number in the window list; 0 while it has none.
  virtual WindowNumber windowNumber() const = 0;
  virtual Rect frame() const = 0;

  virtual void applyStyle(const BackdropLayers& layers) = 0;
  // Replaces the holes at once, without animation.
  virtual void setCutout(const Cutout& cutout) = 0;
  // The whole panel's opacity, 0 (clear) to 1 (as styled), applied on top of
  // its style; new panels start at 1. The core fades the backdrop in and out
  // through this, one frame at a time, only where
  // PanelCapabilities::fadesOpacity says the desktop shows it. A backend
  // that cannot change the opacity ignores the call and keeps showing the
  // panel as styled; it never fails.
  virtual void setOpacity(double opacity) = 0;
};

// Whether the compositor blurs what lies behind a panel.
enum class BlurSupport {
  none,         // no blur: the glass is drawn as a plain translucent layer
  unconfirmed,  // asked for, but the desktop does not say whether it blurs
  confirmed,    // the compositor is known to blur the panels
};

// What the desktop can draw. Without a compositing manager a panel cannot be
// see-through at all: it then shows a blurred still picture of its screen
// (BackdropSource::snapshot) instead of covering the desktop with a flat
// colour.
struct PanelCapabilities {
  bool translucent = true;
  BlurSupport blur = BlurSupport::confirmed;
  // Whether a panel can be kept directly below a chosen window (stationary
  // mode). Where it cannot (tiling Wayland desktops put overlays in fixed
  // layers), Panel::orderBelow is refused and the backdrop floats above the
  // windows with a cut-out instead.
  bool ordersBelowWindows = true;
  // Whether Panel::setOpacity shows at once and cheaply enough to fade the
  // backdrop frame by frame (a compositing manager draws the panels). Where
  // it does not, the backdrop appears and goes without a fade.
  bool fadesOpacity = false;
  // Whether the window list may not show a panel until a while after it was
  // ordered (the desktop reports its windows asynchronously). An ordering
  // check that misses a panel there looks once more before giving up.
  bool listsPanelsLate = false;
  friend bool operator==(const PanelCapabilities&, const PanelCapabilities&) = default;
};

class PanelHost {
 public:
  virtual ~PanelHost() = default;
  // What panels can show now. Changes are announced as
  // WorkspaceEvent::capabilitiesChanged. Never fails.
  virtual PanelCapabilities capabilities() const = 0;
  // Never null: a backend that cannot create a window returns a panel that
  // stays invisible and has window number 0.
  virtual std::unique_ptr<Panel> createPanel(const PanelSpec& spec) = 0;
};

}  // namespace nimbra
