#include "overlay/OverlayCoordinator.h"

#include <algorithm>

#include "overlay/BackdropLayerMapping.h"
#include "overlay/OrderingCheck.h"
#include "overlay/OverlayPanels.h"
#include "tracking/FrontWindowLocator.h"

namespace nimbra {

OverlayCoordinator::OverlayCoordinator(WindowServer& windows, PanelHost& panels,
                                       Workspace& workspace, MainLoop& loop, StyleProvider style,
                                       std::function<void()> onPanelClick)
    : windows_(windows),
      host_(panels),
      workspace_(workspace),
      loop_(loop),
      style_(std::move(style)),
      onPanelClick_(std::move(onPanelClick)) {}

OverlayCoordinator::~OverlayCoordinator() {
  cancelVerification();
  for (auto& panel : panels_) {
    panel->orderOut();
    panel->close();
  }
}

void OverlayCoordinator::update(WindowNumber anchor, const BackdropConfiguration& config) {
  if (anchor < 1) {
    hide();
    return;
  }
  const StyleContext context = currentStyle();
  const std::string signature = styleSignature(config, context);

  // Back-off after a failed check: only the same anchor in the same style is
  // held back, and only until the back-off runs out.
  if (rejectedAnchorID_ != 0 && (rejectedAnchorID_ != anchor || signature != lastStyleSignature_)) {
    rejectedAnchorID_ = 0;
  }
  if (rejectedAnchorID_ == anchor) {
    if (loop_.now() < rejectedUntil_) {
      report(NimbraBackdropStatus::orderingUnavailable);
      return;
    }
    rejectedAnchorID_ = 0;
  }

  const std::vector<Rect> frames = usableScreenFrames(windows_.screens());
  if (frames.empty()) {
    hide();
    report(NimbraBackdropStatus::noWindow);
    return;
  }
  if (panels_.size() != frames.size() || frames != lastScreenFrames_) buildPanels(frames);

  if (signature != lastStyleSignature_) {
    applyStyle(config, context);
    lastStyleSignature_ = signature;
  }

  const bool allVisible = std::all_of(panels_.begin(), panels_.end(),
                                      [](const auto& panel) { return panel->isVisible(); });
  if (anchor == lastAnchorID_ && allVisible) return;

  cancelVerification();
  // A refusal here is not acted on: the window list is the only reliable
  // account of where the panels ended up, and the check below reads it.
  for (auto& panel : panels_) (void)panel->orderBelow(anchor);
  lastAnchorID_ = anchor;
  std::weak_ptr<bool> alive = alive_;
  report(NimbraBackdropStatus::applying);

  // `report` may have re-entered us (hide, another update) or even ended us;
  // only the ordering still in force gets its check.
  if (alive.expired() || lastAnchorID_ != anchor) return;
  pendingVerification_ = loop_.schedule(kVerificationDelay, [this, alive, anchor] {
    if (alive.expired()) return;
    verify(anchor);
  });
}

void OverlayCoordinator::updateStyle(const BackdropConfiguration& config) {
  if (panels_.empty()) return;
  const StyleContext context = currentStyle();
  applyStyle(config, context);
  lastStyleSignature_ = styleSignature(config, context);
}

void OverlayCoordinator::hide() {
  for (auto& panel : panels_) panel->orderOut();
  lastAnchorID_ = 0;
  cancelVerification();
}

void OverlayCoordinator::rebuildScreens() {
  cancelVerification();
  // Taken out of the member first, so that a panel's backend calling back
  // while it closes finds a consistent, empty coordinator.
  auto old = std::move(panels_);
  panels_.clear();
  lastScreenFrames_.clear();
  lastStyleSignature_.clear();
  lastAnchorID_ = 0;
  rejectedAnchorID_ = 0;
  rejectedUntil_ = kDistantPast;
  for (auto& panel : old) {
    panel->orderOut();
    panel->close();
  }
}

void OverlayCoordinator::requestReorder() {
  cancelVerification();
  lastAnchorID_ = 0;
}

void OverlayCoordinator::retryPlacement() {
  cancelVerification();
  rejectedAnchorID_ = 0;
  rejectedUntil_ = kDistantPast;
  lastAnchorID_ = 0;
  lastStyleSignature_.clear();
  hide();
}

void OverlayCoordinator::report(NimbraBackdropStatus status) {
  // A copy, so that a callback replacing itself does not pull the ground
  // from under its own call.
  if (auto callback = onStatus_) callback(status);
}

void OverlayCoordinator::buildPanels(const std::vector<Rect>& frames) {
  rebuildScreens();
  std::weak_ptr<bool> alive = alive_;
  for (const Rect& frame : frames) {
    // A click on the backdrop goes to the owner only while we exist; a
    // backend may still deliver one that was queued before we went away.
    auto onClick = [this, alive] {
      if (!alive.expired() && onPanelClick_) onPanelClick_();
    };
    panels_.push_back(host_.createPanel(stationaryPanelSpec(frame, std::move(onClick))));
  }
  lastScreenFrames_ = frames;
}

void OverlayCoordinator::applyStyle(const BackdropConfiguration& config,
                                    const StyleContext& context) {
  const BackdropLayers layers = backdropLayers(config, context);
  for (auto& panel : panels_) panel->applyStyle(layers);
}

StyleContext OverlayCoordinator::currentStyle() const { return style_ ? style_() : StyleContext{}; }

void OverlayCoordinator::cancelVerification() { pendingVerification_.cancel(); }

void OverlayCoordinator::verify(WindowNumber anchor) {
  // The work item has run; a stale one (the anchor changed since) does
  // nothing at all.
  pendingVerification_.cancel();
  if (lastAnchorID_ != anchor) return;

  std::vector<PanelIdentity> identities;
  identities.reserve(panels_.size());
  for (const auto& panel : panels_) identities.push_back({panel->windowNumber(), panel->frame()});

  const auto list = FrontWindowLocator(windows_, workspace_).visibleWindowInfo();
  const auto status = checkOrdering(list, anchor, workspace_.ownProcessID(), identities);
  switch (status) {
    case NimbraBackdropStatus::noWindow:
      hide();
      report(status);
      return;
    case NimbraBackdropStatus::active:
      report(status);
      return;
    default:
      fail(anchor, status);
      return;
  }
}

void OverlayCoordinator::fail(WindowNumber anchor, NimbraBackdropStatus status) {
  // Off screen at once, so the backdrop is never seen in front of the anchor.
  for (auto& panel : panels_) panel->orderOut();
  rejectedAnchorID_ = anchor;
  rejectedUntil_ = loop_.now() + kBackOff;
  lastAnchorID_ = 0;
  report(status);
}

}  // namespace nimbra
