/*
 * Runs the compatibility backdrop. A PanelSet holds one panel per usable screen, ScreenFades fades
 * single screens in and out, and a PanelFade fades the whole set through setWhole. Each update
 * fits the panels to the screens and restyles them. It re-cuts the holes only when the regions
 * change, orders newly wanted panels front, and then fades toward full opacity. hide fades out and
 * orders out when the fade ends; reset drops everything.
 */
#include "overlay/CompatibilityOverlayCoordinator.h"

#include "overlay/CutoutShape.h"
#include "overlay/OrderingCheck.h"
#include "overlay/OverlayPanels.h"
#include "tracking/FrontWindowLocator.h"

namespace nimbra {

CompatibilityOverlayCoordinator::CompatibilityOverlayCoordinator(WindowServer& windows,
                                                                 PanelHost& panels,
                                                                 Workspace& workspace,
                                                                 MainLoop& loop,
                                                                 StyleProvider style)
    : windows_(windows),
      host_(panels),
      workspace_(workspace),
      style_(std::move(style)),
      panels_(panels, [](const Rect& frame) { return compatibilityPanelSpec(frame); }),
      screenFades_(loop, panels_),
      fade_(loop, [this](double opacity) { screenFades_.setWhole(opacity); }) {}

CompatibilityOverlayCoordinator::~CompatibilityOverlayCoordinator() { reset(); }

void CompatibilityOverlayCoordinator::update(const std::vector<Rect>& regions,
                                             const BackdropConfiguration& config) {
  if (regions.empty()) {
    hide();
    return;
  }
  const std::vector<Rect> screens = usableScreenFrames(windows_.screens());
  if (screens.empty()) {
    hide();
    return;
  }
  // When fit reports a change, the cached regions and screen fades are dropped, so the holes are
  // cut again on the panels it now holds.
  if (panels_.fit(screens)) {
    lastRegions_.clear();
    screenFades_.reset();
  }
  panels_.style(config, style_ ? style_() : StyleContext{});
  if (regions != lastRegions_) applyRegions(regions);

  // Visibility is taken before any panel is ordered front, so follow can tell panels shown just
  // now from those already up.
  const auto wasVisible = visibility(panels_);
  const bool appearing = !panels_.anyVisible();
  // A backdrop appearing from nothing starts at opacity 0, so it fades in instead of flashing up
  // at full strength.
  if (fades() && appearing) fade_.jumpTo(0.0);
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (panels_.wanted(mask_, i) && !wasVisible[i]) panels_.panels()[i]->orderFront();
  }
  screenFades_.follow(mask_, wasVisible, fades(), appearing);
  if (fades()) {
    // Already shown in full: nothing to send (passes come many times a second).
    if (fade_.running() || fade_.opacity() != 1.0) fade_.fadeTo(1.0);
  } else {
    showFully(fade_);
  }
}

void CompatibilityOverlayCoordinator::applyRegions(const std::vector<Rect>& regions) {
  // Every panel gets every region; one that lies on another screen falls
  // outside this panel's bounds and cuts nothing here.
  std::vector<Rect> local(regions.size());
  const auto& screens = panels_.frames();
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const Rect& screen = screens[i];
    for (std::size_t r = 0; r < regions.size(); ++r) local[r] = regionInPanel(regions[r], screen);
    // When cutoutFor gives no shape, this panel keeps its previous cutout.
    if (auto cutout = cutoutFor(Rect{0, 0, screen.width, screen.height}, local)) {
      panels_.panels()[i]->setCutout(*cutout);
    }
  }
  lastRegions_ = regions;
}

void CompatibilityOverlayCoordinator::updateStyle(const BackdropConfiguration& config) {
  if (panels_.empty()) return;
  panels_.restyle(config, style_ ? style_() : StyleContext{});
}

void CompatibilityOverlayCoordinator::hide() {
  lastRegions_.clear();
  if (fades() && panels_.anyVisible()) {
    // Ordering out runs only when the fade ends, so the panels stay up until they reach 0.
    fade_.fadeTo(0.0, [this] { panels_.orderOut(); });
    return;
  }
  fade_.cancel();
  screenFades_.finish();
  panels_.orderOut();
}

void CompatibilityOverlayCoordinator::setAnimations(bool on) {
  animations_ = on;
  if (!on) screenFades_.finish();
  if (on || !fade_.running()) return;
  // When animations are turned off during a fade, a fade toward showing jumps to full. A fade
  // toward hiding is cancelled and the panels are ordered out at once, which is where it would
  // have ended.
  if (fade_.target() > 0.0) {
    fade_.jumpTo(1.0);
  } else {
    fade_.cancel();
    panels_.orderOut();
  }
}

bool CompatibilityOverlayCoordinator::fades() const {
  return animations_ && host_.capabilities().fadesOpacity;
}

void CompatibilityOverlayCoordinator::reset() {
  screenFades_.reset();
  panels_.closeAll();
  fade_.jumpTo(1.0);  // new panels start fully shown
  lastRegions_.clear();
}

void CompatibilityOverlayCoordinator::refront() {
  if (!panels_.anyVisible()) return;
  std::vector<WindowNumber> numbers;
  for (const auto& panel : panels_.panels()) {
    if (panel->isVisible()) numbers.push_back(panel->windowNumber());
  }
  const auto list = FrontWindowLocator(windows_, workspace_).visibleWindowInfo();
  if (panelsInFront(list, workspace_.ownProcessID(), numbers)) return;
  for (auto& panel : panels_.panels()) {
    if (panel->isVisible()) panel->orderFront();
  }
}

}  // namespace nimbra
