#include "overlay/CompatibilityOverlayCoordinator.h"

#include "overlay/BackdropLayerMapping.h"
#include "overlay/CutoutShape.h"
#include "overlay/OverlayPanels.h"

namespace nimbra {

CompatibilityOverlayCoordinator::CompatibilityOverlayCoordinator(WindowServer& windows,
                                                                 PanelHost& panels,
                                                                 StyleProvider style)
    : windows_(windows), host_(panels), style_(std::move(style)) {}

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
  if (panels_.size() != screens.size() || screens != lastScreens_) {
    reset();
    for (const Rect& frame : screens)
      panels_.push_back(host_.createPanel(compatibilityPanelSpec(frame)));
    lastScreens_ = screens;
  }

  const StyleContext context = style_ ? style_() : StyleContext{};
  const std::string signature = styleSignature(config, context);
  if (signature != lastStyle_) {
    const BackdropLayers layers = backdropLayers(config, context);
    for (auto& panel : panels_) panel->applyStyle(layers);
    lastStyle_ = signature;
  }

  if (regions != lastRegions_) applyRegions(regions);

  for (auto& panel : panels_) {
    if (!panel->isVisible()) panel->orderFront();
  }
}

void CompatibilityOverlayCoordinator::applyRegions(const std::vector<Rect>& regions) {
  // Every panel gets every region; one that lies on another screen falls
  // outside this panel's bounds and cuts nothing here.
  std::vector<Rect> local(regions.size());
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const Rect& screen = lastScreens_[i];
    for (std::size_t r = 0; r < regions.size(); ++r) local[r] = regionInPanel(regions[r], screen);
    if (auto cutout = cutoutFor(Rect{0, 0, screen.width, screen.height}, local)) {
      panels_[i]->setCutout(*cutout);
    }
  }
  lastRegions_ = regions;
}

void CompatibilityOverlayCoordinator::updateStyle(const BackdropConfiguration& config) {
  if (panels_.empty()) return;
  const StyleContext context = style_ ? style_() : StyleContext{};
  const BackdropLayers layers = backdropLayers(config, context);
  for (auto& panel : panels_) panel->applyStyle(layers);
  lastStyle_ = styleSignature(config, context);
}

void CompatibilityOverlayCoordinator::hide() {
  for (auto& panel : panels_) panel->orderOut();
  lastRegions_.clear();
}

void CompatibilityOverlayCoordinator::reset() {
  auto old = std::move(panels_);
  panels_.clear();
  lastScreens_.clear();
  lastRegions_.clear();
  lastStyle_.clear();
  for (auto& panel : old) {
    panel->orderOut();
    panel->close();
  }
}

}  // namespace nimbra
