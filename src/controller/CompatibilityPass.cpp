#include "controller/NimbraController.h"
#include "overlay/CutoutShape.h"
#include "platform/TaskLabel.h"

namespace nimbra {

// The compatibility branch of a pass: one geometry read at a time, off the
// main thread; its answer is used only if nothing relevant changed meanwhile.
void NimbraController::refreshCompatibility(ProcessID pid) {
  renderer_->hide();
  const auto screens = platform_.windows.screens();
  if (!accessibility_.hasPermission() || screens.empty()) {
    compatibilityRenderer_->hide();
    publish(backdropStatus_, NimbraBackdropStatus::needsAccessibility, ControllerProperty::backdropStatus);
    return;
  }
  const double primaryTop = screens.front().frame.maxY();
  if (geometryInFlight_) return;  // the overlay keeps its last state
  geometryInFlight_ = true;
  const std::uint64_t generation = sampleGeneration_;
  // The locked window itself where the desktop can name it exactly.
  geometrySampler_->read(pid, pinnedWindow_->id, primaryTop, wholeAppFocus_, companionProcesses(pid),
                         life_.guard([this, generation, pid](NimbraGeometrySample sample) {
                           finishCompatibility(generation, pid, sample);
                         }));
}

// Companions stay clear together, but only while one of them is in front.
std::vector<ProcessID> NimbraController::companionProcesses(ProcessID lockedPid) {
  std::vector<ProcessID> pids;
  const auto front = platform_.workspace.frontmostApplication();
  if (!front || !front->bundleID || !companionApps_.contains(*front->bundleID)) return pids;
  for (const auto& app : platform_.workspace.runningApplications()) {
    if (app.pid == lockedPid) continue;
    if (app.bundleID && companionApps_.contains(*app.bundleID)) pids.push_back(app.pid);
  }
  return pids;
}

void NimbraController::finishCompatibility(std::uint64_t generation, ProcessID pid,
                                           const NimbraGeometrySample& sample) {
  TaskLabel::name("cut-out reshape");
  const Batch batch(*this);
  geometryInFlight_ = false;
  showSample(generation, pid, sample);
  if (readAgain_) {
    readAgain_ = false;
    framePass();
  }
}

void NimbraController::showSample(std::uint64_t generation, ProcessID pid,
                                  const NimbraGeometrySample& sample) {
  const bool current = generation == sampleGeneration_ && usesCompatibilityMode() && isEnabled_ &&
                       pinnedWindow_ && pinnedWindow_->pid == pid;
  if (!current) return;
  if (!sample.focused) {
    compatibilityRenderer_->hide();
    publish(backdropStatus_, NimbraBackdropStatus::noWindow, ControllerProperty::backdropStatus);
    return;
  }
  // Drawn in the style of now, not of when the read began.
  // Its own dialogs, menus and tooltips each keep a hole of their own.
  compatibilityRenderer_->update(withUncoveredParts(sample.clearRegions, transientRegions_),
                                 backdropConfig());
  publish(backdropStatus_, NimbraBackdropStatus::compatibility, ControllerProperty::backdropStatus);
}

}  // namespace nimbra
