#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/BackdropConfiguration.h"
#include "overlay/StyleContext.h"
#include "platform/PanelHost.h"
#include "platform/WindowServer.h"

namespace nimbra {

// The backdrop in compatibility mode: one click-through panel per usable
// screen, floating above ordinary windows, with rounded holes where the
// windows that stay sharp are. It never depends on window ordering, so it
// reports no status.
//
// Main thread only. `update` runs for every geometry sample, so panels are
// re-created only when the screens change, restyled only when the style
// changes and re-cut only when the regions change.
class CompatibilityOverlayCoordinator {
 public:
  CompatibilityOverlayCoordinator(WindowServer& windows, PanelHost& panels, StyleProvider style);
  ~CompatibilityOverlayCoordinator();
  CompatibilityOverlayCoordinator(const CompatibilityOverlayCoordinator&) = delete;
  CompatibilityOverlayCoordinator& operator=(const CompatibilityOverlayCoordinator&) = delete;

  // Shows the backdrop on every screen with holes at `regions` (screen
  // space). No regions, or no usable screen, hides it.
  void update(const std::vector<Rect>& regions, const BackdropConfiguration& config);
  // Restyles the existing panels only; nothing while there are none.
  void updateStyle(const BackdropConfiguration& config);
  // Orders the panels out; the next update cuts its holes again even when
  // they equal the last ones.
  void hide();
  // Closes and drops the panels and forgets everything.
  void reset();

  // --- For diagnostics and tests.
  std::size_t panelCount() const { return panels_.size(); }

 private:
  void applyRegions(const std::vector<Rect>& regions);

  WindowServer& windows_;
  PanelHost& host_;
  StyleProvider style_;

  std::vector<std::unique_ptr<Panel>> panels_;
  std::vector<Rect> lastScreens_;
  std::vector<Rect> lastRegions_;
  std::string lastStyle_;
};

}  // namespace nimbra
