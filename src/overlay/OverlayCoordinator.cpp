#include "overlay/OverlayCoordinator.h"

#include "overlay/OrderingCheck.h"
#include "overlay/OverlayPanels.h"
#include "platform/TaskLabel.h"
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
      onPanelClick_(std::move(onPanelClick)),
      panels_(panels, [this](const Rect& frame) {
        // A click on the backdrop goes to the owner only while we exist; a
        // backend may still deliver one that was queued before we went away.
        return stationaryPanelSpec(frame, life_.guard([this] {
          if (onPanelClick_) onPanelClick_();
        }));
      }),
      screenFades_(loop, panels_),
      fade_(loop, [this](double opacity) { screenFades_.setWhole(opacity); }) {}

OverlayCoordinator::~OverlayCoordinator() {
  cancelVerification();
  panels_.closeAll();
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
  if (rejectedAnchorID_ != 0 && (rejectedAnchorID_ != anchor || signature != rejectedSignature_)) {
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
  if (panels_.fit(frames)) {
    resetPlacement();
    screenFades_.reset();
  }
  panels_.style(config, context);
  lastSignature_ = signature;

  if (anchor == lastAnchorID_ && screenFades_.settledOn(mask_)) return;
  repairsWhilePending_ = 0;
  orderBelow(anchor);
}

// Orders every panel below `anchor`, reports applying and schedules the
// check of the order.
void OverlayCoordinator::orderBelow(WindowNumber anchor) {
  cancelVerification();
  const auto wasVisible = visibility(panels_);
  const bool appearing = !panels_.anyVisible();
  if (fades() && appearing) fade_.jumpTo(0.0);
  // A refusal here is not acted on: the window list is the only reliable
  // account of where the panels ended up, and the check below reads it. A
  // panel on its way out stays in place until it is gone.
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto& panel = panels_.panels()[i];
    if (panels_.wanted(mask_, i) || wasVisible[i]) (void)panel->orderBelow(anchor);
  }
  screenFades_.follow(mask_, wasVisible, fades(), appearing);
  if (fades()) {
    // Already shown in full: nothing to send (passes come many times a second).
    if (fade_.running() || fade_.opacity() != 1.0) fade_.fadeTo(1.0);
  } else {
    showFully(fade_);
  }
  lastAnchorID_ = anchor;
  const auto alive = life_.watch();
  report(NimbraBackdropStatus::applying);

  // `report` may have re-entered us (hide, another update) or even ended us;
  // only the ordering still in force gets its check.
  if (alive.expired() || lastAnchorID_ != anchor) return;
  lookedAgain_ = false;
  pendingVerification_ = loop_.schedule(kVerificationDelay, life_.guard([this, anchor] { verify(anchor); }));
}

void OverlayCoordinator::updateStyle(const BackdropConfiguration& config) {
  if (panels_.empty()) return;
  const StyleContext context = currentStyle();
  panels_.restyle(config, context);
  lastSignature_ = styleSignature(config, context);
}

void OverlayCoordinator::hide() {
  lastAnchorID_ = 0;
  cancelVerification();
  if (fades() && panels_.anyVisible()) {
    fade_.fadeTo(0.0, [this] { panels_.orderOut(); });
    return;
  }
  fade_.cancel();
  screenFades_.finish();
  panels_.orderOut();
}

void OverlayCoordinator::setAnimations(bool on) {
  animations_ = on;
  if (!on) screenFades_.finish();
  if (on || !fade_.running()) return;
  // Ends where the fade was heading: shown, or out.
  if (fade_.target() > 0.0) {
    fade_.jumpTo(1.0);
  } else {
    fade_.cancel();
    panels_.orderOut();
  }
}

bool OverlayCoordinator::fades() const { return animations_ && host_.capabilities().fadesOpacity; }

void OverlayCoordinator::rebuildScreens() {
  cancelVerification();
  screenFades_.reset();
  panels_.closeAll();
  fade_.jumpTo(1.0);  // new panels start fully shown
  resetPlacement();
}

void OverlayCoordinator::resetPlacement() {
  lastAnchorID_ = 0;
  rejectedAnchorID_ = 0;
  rejectedUntil_ = kDistantPast;
}

void OverlayCoordinator::requestReorder() {
  cancelVerification();
  lastAnchorID_ = 0;
  graceChecks_ = 1;
}

void OverlayCoordinator::retryPlacement() {
  cancelVerification();
  resetPlacement();
  panels_.forgetStyle();
  hide();
}

void OverlayCoordinator::recheckOrdering() {
  if (lastAnchorID_ == 0 || !screenFades_.settledOn(mask_)) return;
  // A restack during a pending check is often the raise the program asked
  // for landing after the panels were ordered: order them again at once, a
  // few times, rather than let the check find them out of place.
  if (pendingVerification_.active()) {
    if (repairsWhilePending_ >= kRepairsPerCheck) return;
    ++repairsWhilePending_;
  }
  const WindowNumber anchor = lastAnchorID_;
  switch (currentOrdering(anchor)) {
    case NimbraBackdropStatus::active:
      return;
    case NimbraBackdropStatus::noWindow:
      // The anchor went; the next monitor pass finds what to do.
      return;
    default:
      orderBelow(anchor);
  }
}

void OverlayCoordinator::report(NimbraBackdropStatus status) {
  // A copy, so that a callback replacing itself does not pull the ground
  // from under its own call.
  if (auto callback = onStatus_) callback(status);
}

StyleContext OverlayCoordinator::currentStyle() const { return style_ ? style_() : StyleContext{}; }

void OverlayCoordinator::cancelVerification() { pendingVerification_.cancel(); }

NimbraBackdropStatus OverlayCoordinator::currentOrdering(WindowNumber anchor) const {
  std::vector<PanelIdentity> identities;
  identities.reserve(panels_.size());
  // The panels meant to be shown, and those still fading out, must all be
  // there; the others are out.
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const auto& panel = panels_.panels()[i];
    if (panels_.wanted(mask_, i) || panel->isVisible()) {
      identities.push_back({panel->windowNumber(), panel->frame()});
    }
  }
  const auto list = FrontWindowLocator(windows_, workspace_).visibleWindowInfo();
  return checkOrdering(list, anchor, workspace_.ownProcessID(), identities);
}

void OverlayCoordinator::verify(WindowNumber anchor) {
  TaskLabel::name("ordering check");
  // The work item has run; a stale one (the anchor changed since) does
  // nothing at all.
  pendingVerification_.cancel();
  if (lastAnchorID_ != anchor) return;
  repairsWhilePending_ = 0;

  const auto status = currentOrdering(anchor);
  switch (status) {
    case NimbraBackdropStatus::noWindow:
      hide();
      report(status);
      return;
    case NimbraBackdropStatus::active:
      graceChecks_ = 0;
      report(status);
      return;
    case NimbraBackdropStatus::unverified:
      if (!lookedAgain_ && host_.capabilities().listsPanelsLate) {
        lookedAgain_ = true;
        pendingVerification_ =
            loop_.schedule(kVerificationDelay, life_.guard([this, anchor] { verify(anchor); }));
        return;
      }
      [[fallthrough]];
    default:
      if (graceChecks_ > 0) {
        --graceChecks_;
        orderBelow(anchor);
        return;
      }
      fail(anchor, status);
      return;
  }
}

void OverlayCoordinator::fail(WindowNumber anchor, NimbraBackdropStatus status) {
  // Off screen at once, so the backdrop is never seen in front of the anchor.
  fade_.cancel();
  screenFades_.finish();
  panels_.orderOut();
  rejectedAnchorID_ = anchor;
  rejectedSignature_ = lastSignature_;
  rejectedUntil_ = loop_.now() + kBackOff;
  lastAnchorID_ = 0;
  report(status);
}

}  // namespace nimbra
