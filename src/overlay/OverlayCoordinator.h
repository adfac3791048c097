#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/BackdropConfiguration.h"
#include "model/Liveness.h"
#include "model/NimbraBackdropStatus.h"
#include "overlay/PanelFade.h"
#include "overlay/PanelSet.h"
#include "overlay/ScreenFades.h"
#include "overlay/StyleContext.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace nimbra {

// The stationary backdrop: one panel per usable screen, each covering its
// screen, all ordered directly below the anchor window (the window that stays
// sharp). The window server may refuse an ordering or undo it later, so a
// moment after each ordering the window list is read to check that the panels
// really sit behind the anchor; the outcome is reported through onStatus.
// Where the desktop lists new panels late, a check that misses them looks
// once more.
// After a failed check the same anchor is left alone for a while instead of
// fighting the window server. Where the desktop can fade the panels and
// animations are on, the backdrop fades in when it appears and out before it
// goes, and a screen gaining or losing its panel (see setScreenMask) fades
// alone; a failed check takes it away at once.
//
// Main thread only. `update` runs on every monitor pass, so it does no
// platform work beyond reading the screens when nothing changed.
class OverlayCoordinator {
 public:
  using StatusCallback = std::function<void(NimbraBackdropStatus)>;

  static constexpr Duration kVerificationDelay = std::chrono::milliseconds(75);
  static constexpr Duration kBackOff = std::chrono::milliseconds(2500);
  // Restacks announced while a check is pending that order the panels again
  // before the check runs; more than this and the check judges the fight.
  static constexpr int kRepairsPerCheck = 2;

  // `onPanelClick` runs (on the main thread) when the user clicks the
  // backdrop; the services outlive the coordinator.
  OverlayCoordinator(WindowServer& windows, PanelHost& panels, Workspace& workspace, MainLoop& loop,
                     StyleProvider style, std::function<void()> onPanelClick);
  ~OverlayCoordinator();
  OverlayCoordinator(const OverlayCoordinator&) = delete;
  OverlayCoordinator& operator=(const OverlayCoordinator&) = delete;

  // Shows the backdrop below window `anchor` in the given style. A number
  // below 1 hides the backdrop without a status.
  void update(WindowNumber anchor, const BackdropConfiguration& config);
  // Which screens get a panel from the next update on: one entry per usable
  // screen in order; empty (or of another length) for every screen.
  void setScreenMask(std::vector<bool> mask) { mask_ = std::move(mask); }
  // Restyles the existing panels only; nothing (not even the style is
  // remembered) while there are none.
  void updateStyle(const BackdropConfiguration& config);
  // Orders every panel out (after fading it out, see setAnimations) and
  // keeps them, with their style and any back-off.
  void hide();
  // Whether showing and hiding fade (on by default); only where the host
  // says fadesOpacity. Off ends a running fade at its end state.
  void setAnimations(bool on);
  // Closes and drops every panel and forgets everything; the next update
  // builds new panels.
  void rebuildScreens();
  // Forgets the last ordering so that the next update orders again. The
  // program has asked the window manager to raise or activate the anchor:
  // until that lands the panels may rightly sit below a window that is still
  // in front of it, so one failed check orders them again instead of
  // reporting.
  void requestReorder();
  // Ends any back-off, forgets the style and hides the panels, so that the
  // next update starts afresh.
  void retryPlacement();
  // The window order changed behind our back (the window manager restacked
  // the panels, or the user raised a window). When the shown panels are no
  // longer directly below the anchor, orders them again at once and checks
  // the order a moment later as after any ordering, also while an earlier
  // check is still pending (a raise the program asked for may land in
  // between). An order that still holds is left alone, so our own restack
  // announcing itself cannot loop.
  void recheckOrdering();

  void setOnStatus(StatusCallback callback) { onStatus_ = std::move(callback); }
  const StatusCallback& onStatus() const { return onStatus_; }

  // Nothing left that a later pass would have to finish: no check pending,
  // no fade running, no back-off to end.
  bool settled() const {
    return !pendingVerification_.active() && !fade_.running() && !screenFades_.running() &&
           loop_.now() >= rejectedUntil_;
  }

  // --- For diagnostics and tests.
  std::size_t panelCount() const { return panels_.size(); }
  bool panelsShown() const { return panels_.anyVisible(); }
  WindowNumber lastAnchorID() const { return lastAnchorID_; }
  bool verificationPending() const { return pendingVerification_.active(); }
  const PanelFade& fade() const { return fade_; }

 private:
  void report(NimbraBackdropStatus status);
  StyleContext currentStyle() const;
  void orderBelow(WindowNumber anchor);
  NimbraBackdropStatus currentOrdering(WindowNumber anchor) const;
  void cancelVerification();
  void resetPlacement();
  void verify(WindowNumber anchor);
  void fail(WindowNumber anchor, NimbraBackdropStatus status);
  bool fades() const;

  WindowServer& windows_;
  PanelHost& host_;
  Workspace& workspace_;
  MainLoop& loop_;
  StyleProvider style_;
  std::function<void()> onPanelClick_;

  // The signature of the style last shown; a back-off holds only while the
  // style stays the one that was refused.
  std::string lastSignature_;
  std::string rejectedSignature_;
  WindowNumber lastAnchorID_ = 0;
  WindowNumber rejectedAnchorID_ = 0;
  TimePoint rejectedUntil_ = kDistantPast;
  TaskHandle pendingVerification_;
  int repairsWhilePending_ = 0;
  // Failed checks still forgiven because the program's own raise or
  // activation of the anchor may not have landed yet.
  int graceChecks_ = 0;
  // Whether the pending check is already the second look for panels the
  // window list did not show yet.
  bool lookedAgain_ = false;
  StatusCallback onStatus_;

  PanelSet panels_;
  ScreenFades screenFades_;
  PanelFade fade_;
  bool animations_ = true;
  std::vector<bool> mask_;
  // Delayed work and panel clicks reach `this` only while it exists.
  Liveness life_;
};

}  // namespace nimbra
