#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/BackdropConfiguration.h"
#include "overlay/PanelFade.h"
#include "overlay/PanelSet.h"
#include "overlay/ScreenFades.h"
#include "overlay/StyleContext.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace nimbra {

// The backdrop in compatibility mode: one click-through panel per usable
// screen, floating above ordinary windows, with rounded holes where the
// windows that stay sharp are. It never depends on window ordering, so it
// reports no status. Showing and hiding, and a screen gaining or losing its
// panel, fade as in the stationary backdrop; moving the holes never does.
//
// Main thread only. `update` runs for every geometry sample, so panels are
// re-created only when the screens change, restyled only when the style
// changes and re-cut only when the regions change.
class CompatibilityOverlayCoordinator {
 public:
  CompatibilityOverlayCoordinator(WindowServer& windows, PanelHost& panels, Workspace& workspace,
                                  MainLoop& loop, StyleProvider style);
  ~CompatibilityOverlayCoordinator();
  CompatibilityOverlayCoordinator(const CompatibilityOverlayCoordinator&) = delete;
  CompatibilityOverlayCoordinator& operator=(const CompatibilityOverlayCoordinator&) = delete;

  // Shows the backdrop on every screen with holes at `regions` (screen
  // space). No regions, or no usable screen, hides it.
  void update(const std::vector<Rect>& regions, const BackdropConfiguration& config);
  // Which screens get a panel from the next update on: one entry per usable
  // screen in order; empty (or of another length) for every screen.
  void setScreenMask(std::vector<bool> mask) { mask_ = std::move(mask); }
  // Restyles the existing panels only; nothing while there are none.
  void updateStyle(const BackdropConfiguration& config);
  // Orders the panels out (after fading them out, see setAnimations); the
  // next update cuts its holes again even when they equal the last ones.
  void hide();
  // Whether showing and hiding fade (on by default); only where the host
  // says fadesOpacity. Off ends a running fade at its end state.
  void setAnimations(bool on);
  // Closes and drops the panels and forgets everything.
  void reset();
  // The window order changed behind our back: brings the shown panels to the
  // front again when another application's window now lies above one of
  // them. Panels still in front are left alone, so this cannot loop.
  void refront();

  // No fade running that a later pass would have to wait for.
  bool settled() const { return !fade_.running() && !screenFades_.running(); }

  // --- For diagnostics and tests.
  std::size_t panelCount() const { return panels_.size(); }
  const PanelFade& fade() const { return fade_; }

 private:
  void applyRegions(const std::vector<Rect>& regions);
  bool fades() const;

  WindowServer& windows_;
  PanelHost& host_;
  Workspace& workspace_;
  StyleProvider style_;

  PanelSet panels_;
  ScreenFades screenFades_;
  PanelFade fade_;
  bool animations_ = true;
  std::vector<bool> mask_;
  std::vector<Rect> lastRegions_;
};

}  // namespace nimbra
