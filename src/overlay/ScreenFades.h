#pragma once

#include <memory>
#include <vector>

#include "overlay/PanelFade.h"
#include "overlay/PanelSet.h"
#include "platform/MainLoop.h"

namespace nimbra {

// Each screen's own fade, on top of the fade of the whole backdrop: a screen
// gaining or losing its backdrop fades alone while the others stay as they
// are. A panel shows the product of both opacities. Main thread only.
class ScreenFades {
 public:
  ScreenFades(MainLoop& loop, PanelSet& panels) : loop_(loop), panels_(panels) {}
  ScreenFades(const ScreenFades&) = delete;
  ScreenFades& operator=(const ScreenFades&) = delete;

  // The whole backdrop's opacity; every panel shows it times its own.
  void setWhole(double opacity);
  // After the panels were ordered as `mask` wants (PanelSet::wanted), with
  // `wasVisible` saying which were shown before: a panel that came in fades
  // in from clear, one that is no longer wanted fades out and is then
  // ordered out, and a fade reversed half-way continues from where it is.
  // Without `fades`, or when the whole backdrop is `appearing` (it fades in
  // as one), each goes at once.
  void follow(const std::vector<bool>& mask, const std::vector<bool>& wasVisible, bool fades,
              bool appearing);
  // Whether every panel is shown, or gone or on its way out, as `mask` wants.
  bool settledOn(const std::vector<bool>& mask) const;
  // Ends every running fade where it was heading: out, or fully shown.
  void finish();
  // Drops every fade without touching the panels (they were rebuilt).
  void reset();
  bool running() const;

 private:
  void fit();
  PanelFade& fade(std::size_t i) { return *fades_[i]; }
  void orderOut(std::size_t i);

  MainLoop& loop_;
  PanelSet& panels_;
  double whole_ = 1.0;
  std::vector<std::unique_ptr<PanelFade>> fades_;
};

// Which panels of `panels` are visible now, in order.
std::vector<bool> visibility(const PanelSet& panels);

}  // namespace nimbra
