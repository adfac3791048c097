/*
 * Keeps one host-built panel per screen frame and forwards style, opacity and ordering to each of
 * them. fit() rebuilds only when the frames change. style() skips restyling while the style
 * signature and host capabilities match those that restyle() last remembered.
 */
#include "overlay/PanelSet.h"

#include <algorithm>

#include "overlay/BackdropLayerMapping.h"

namespace nimbra {

bool PanelSet::fit(const std::vector<Rect>& frames) {
  if (panels_.size() == frames.size() && frames == frames_) return false;
  closeAll();
  for (const Rect& frame : frames) panels_.push_back(host_.createPanel(makeSpec_(frame)));
  frames_ = frames;
  return true;
}

bool PanelSet::style(const BackdropConfiguration& config, const StyleContext& context) {
  const std::string signature = styleSignature(config, context);
  // A reset lastSignature_ (after closeAll or forgetStyle) never equals a signature, so the next
  // call restyles.
  if (lastSignature_ == signature && lastCapabilities_ == host_.capabilities()) return false;
  restyle(config, context);
  return true;
}

void PanelSet::restyle(const BackdropConfiguration& config, const StyleContext& context) {
  const PanelCapabilities capabilities = host_.capabilities();
  const BackdropLayers layers = backdropLayers(config, context, capabilities);
  for (auto& panel : panels_) panel->applyStyle(layers);
  lastSignature_ = styleSignature(config, context);
  lastCapabilities_ = capabilities;
}

void PanelSet::orderOut() {
  for (auto& panel : panels_) panel->orderOut();
}

void PanelSet::setOpacity(double opacity) {
  for (auto& panel : panels_) panel->setOpacity(opacity);
}

void PanelSet::closeAll() {
  // Taken out of the member first, so that a backend calling back while a
  // panel closes finds a consistent, empty set.
  auto old = std::move(panels_);
  panels_.clear();
  frames_.clear();
  // Panels built after this carry no style yet, so the next style() must apply it even when the
  // configuration is unchanged.
  lastSignature_.reset();
  for (auto& panel : old) {
    panel->orderOut();
    panel->close();
  }
}

bool PanelSet::allVisible() const {
  return std::all_of(panels_.begin(), panels_.end(), [](const auto& p) { return p->isVisible(); });
}

bool PanelSet::anyVisible() const {
  return std::any_of(panels_.begin(), panels_.end(), [](const auto& p) { return p->isVisible(); });
}

}  // namespace nimbra
