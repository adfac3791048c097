/*
 * Creates Wayland backdrop panels that all hold one shared PanelHostShared block, and passes
 * connection and output events on to the panels registered in it. Output changes go straight to
 * every panel. Blur changes go to the panels first; the capabilities callback runs only when
 * capabilities() then differs from the last answer.
 */
#include "backends/wayland/WaylandPanelHost.h"

#include <cmath>

#include "backends/pixels/LayerStack.h"
#include "backends/wayland/WaylandPanel.h"

namespace nimbra::wayland {

WaylandPanelHost::WaylandPanelHost(WaylandConnection& conn, WaylandOutputs& outputs,
                                   MainLoop& loop, const std::filesystem::path& resources)
    : shared_(std::make_shared<PanelHostShared>(PanelHostShared{conn, outputs, loop})) {
  shared_->grain = pixels::loadGrain(resources / "NimbraSandGrain.png");
  // last_ is the baseline that blurChanged compares against, so the first blur event only reports
  // a real difference.
  last_ = capabilities();
  outputsChanged_ = outputs.onChanged(life_.guard([this] { outputsChanged(); }));
  conn.onBlurChanged(life_.guard([this] { blurChanged(); }));
}

WaylandPanelHost::~WaylandPanelHost() {
  life_.end();
  shared_->conn.onBlurChanged(nullptr);
}

PanelCapabilities WaylandPanelHost::capabilities() const {
  const bool blur = shared_->conn.blurRoute() != BlurRoute::none;
  // Stacking needs both a stacker from setStacker and xdg_wm_base. Setting the stacker never calls
  // the callback itself; only the next blur change compares again.
  const bool stacks = shared_->stacker != nullptr && shared_->conn.globals().wmBase != nullptr;
  PanelCapabilities c{true, blur ? BlurSupport::confirmed : BlurSupport::none, stacks};
  // A stacked panel is a window of the compositor's, which lists it when its
  // bridge next reports, not when we order it.
  c.listsPanelsLate = stacks;
  // Panels fade by repainting at stepped opacity.
  c.fadesOpacity = true;
  return c;
}

std::unique_ptr<Panel> WaylandPanelHost::createPanel(const PanelSpec& spec) {
  std::uint32_t output = 0;
  const Globals& g = shared_->conn.globals();
  // Output 0 is kept when neither shell global exists, when the frame is not finite, or when
  // outputFor finds no output for it.
  if ((g.layerShell || g.wmBase) && spec.frame.isFinite()) {
    if (const auto* o = shared_->outputs.outputFor(spec.frame)) output = o->globalName;
  }
  return std::make_unique<WaylandPanel>(shared_, spec, output);
}

void WaylandPanelHost::onCapabilitiesChanged(std::function<void()> callback) {
  onCapabilitiesChanged_ = std::move(callback);
}

void WaylandPanelHost::outputsChanged() {
  // This loops over a copy, so the loop stays valid if shared_->panels changes during a panel's
  // call.
  const auto panels = shared_->panels;
  for (WaylandPanel* panel : panels) panel->outputChanged();
}

void WaylandPanelHost::blurChanged() {
  const auto panels = shared_->panels;
  for (WaylandPanel* panel : panels) panel->blurRouteChanged();
  // The panels switch routes before the callback runs, so a listener already sees them on the new
  // route.
  const PanelCapabilities now = capabilities();
  if (now == last_) return;
  last_ = now;
  if (onCapabilitiesChanged_) onCapabilitiesChanged_();
}

// Example: two changes, the last at 5000000 µs, and a hole at (10.4, 20.6) sized 30x40 give
// "cutout 5000000 2 10,21,30,40".
std::string describeLastCutout(const PanelStatistics& statistics) {
  if (statistics.cutoutChanges == 0) return "cutout none";
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
      statistics.lastCutoutCommit.time_since_epoch());
  std::string text = "cutout " + std::to_string(micros.count()) + " " +
                     std::to_string(statistics.cutoutChanges);
  for (const Rect& hole : statistics.lastCutout.holes) {
    text += " " + std::to_string(std::lround(hole.x)) + "," + std::to_string(std::lround(hole.y)) +
            "," + std::to_string(std::lround(hole.width)) + "," +
            std::to_string(std::lround(hole.height));
  }
  return text;
}

}  // namespace nimbra::wayland
