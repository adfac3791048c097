/*
 * Gives each panel of a PanelSet its own PanelFade, multiplied by one shared whole-backdrop
 * opacity. fit() rebuilds the fades whenever their count differs from the panels'. follow() then
 * fades or switches each panel towards a mask, ordering a panel out once its fade-out completes.
 * settledOn() checks that state and finish() completes it.
 */
#include "overlay/ScreenFades.h"

#include <algorithm>

namespace nimbra {

std::vector<bool> visibility(const PanelSet& panels) {
  std::vector<bool> out;
  for (const auto& panel : panels.panels()) out.push_back(panel->isVisible());
  return out;
}

void ScreenFades::fit() {
  if (fades_.size() == panels_.size()) return;
  reset();
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    fades_.push_back(std::make_unique<PanelFade>(loop_, [this, i](double opacity) {
      // The index check keeps a fade that outlives a shrunk panel set from writing past its end.
      if (i < panels_.size()) panels_.panels()[i]->setOpacity(whole_ * opacity);
    }));
  }
}

void ScreenFades::reset() {
  for (auto& f : fades_) f->cancel();
  fades_.clear();
}

void ScreenFades::setWhole(double opacity) {
  whole_ = opacity;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    // A panel without a fade yet counts as fully shown, so a whole opacity of 0.5 gives it 0.5.
    const double own = i < fades_.size() ? fades_[i]->opacity() : 1.0;
    panels_.panels()[i]->setOpacity(opacity * own);
  }
}

void ScreenFades::orderOut(std::size_t i) {
  if (i < panels_.size()) panels_.panels()[i]->orderOut();
}

void ScreenFades::follow(const std::vector<bool>& mask, const std::vector<bool>& wasVisible,
                         bool fades, bool appearing) {
  fit();
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    PanelFade& f = fade(i);
    const bool shownBefore = i < wasVisible.size() && wasVisible[i];
    if (panels_.wanted(mask, i)) {
      if (!fades || appearing) {
        showFully(f);
      } else if (!shownBefore) {
        // Jumps to clear first, so the fade-in starts from 0 rather than from an opacity left by
        // an earlier fade.
        f.jumpTo(0.0);
        f.fadeTo(1.0);
      } else if (f.target() < 1.0) {
        f.fadeTo(1.0);  // a screen taken back while it faded out
      }
      continue;
    }
    // Panels already hidden or already fading out are left alone, so a running fade-out is not
    // restarted.
    if (!panels_.panels()[i]->isVisible() || (f.running() && f.target() == 0.0)) continue;
    if (fades) {
      // The panel is ordered out only when the fade reaches 0; reversing or cancelling the fade
      // drops this callback.
      f.fadeTo(0.0, [this, i] { orderOut(i); });
    } else {
      f.cancel();
      orderOut(i);
    }
  }
}

bool ScreenFades::settledOn(const std::vector<bool>& mask) const {
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const bool visible = panels_.panels()[i]->isVisible();
    const bool heading = i < fades_.size() && fades_[i]->running();
    const double target = i < fades_.size() ? fades_[i]->target() : 1.0;
    if (panels_.wanted(mask, i)) {
      if (!visible || (heading && target < 1.0)) return false;
    } else if (visible && !(heading && target == 0.0)) {
      return false;
    }
  }
  return true;
}

void ScreenFades::finish() {
  for (std::size_t i = 0; i < fades_.size(); ++i) {
    PanelFade& f = fade(i);
    if (!f.running()) continue;
    if (f.target() == 0.0) {
      f.cancel();
      orderOut(i);
    } else {
      f.jumpTo(1.0);
    }
  }
}

bool ScreenFades::running() const {
  return std::any_of(fades_.begin(), fades_.end(), [](const auto& f) { return f->running(); });
}

}  // namespace nimbra
