#pragma once

#include <functional>

#include "platform/MainLoop.h"

namespace nimbra {

// How long showing or hiding the backdrop takes, from fully clear to fully
// shown. A fade that covers only part of the way takes its share of this.
inline constexpr Duration kFadeDuration = std::chrono::milliseconds(200);
// The frame interval while a fade runs (80 per second, so that frames keep
// above 50 per second when the loop wakes late); nothing runs between fades.
inline constexpr Duration kFadeFrameInterval = std::chrono::microseconds(12500);

// The ease-out curve: fast at first, settling gently. `progress` is held to
// [0, 1]; 0 gives 0 and 1 gives 1.
double easeOut(double progress);

// The opacity of a set of panels over time, on the main loop's clock. A fade
// always starts from the opacity shown at that moment, so a fade reversed
// half-way continues from where it is instead of jumping. `apply` is called
// with each new opacity; `onFinished` once the target is reached (not when
// the fade is replaced or cancelled). Main thread only.
class PanelFade {
 public:
  PanelFade(MainLoop& loop, std::function<void(double)> apply)
      : loop_(loop), apply_(std::move(apply)) {}
  PanelFade(const PanelFade&) = delete;
  PanelFade& operator=(const PanelFade&) = delete;

  // Fades from the current opacity to `target` (0 to 1). A fade already
  // heading there keeps running and only takes the new `onFinished`.
  void fadeTo(double target, std::function<void()> onFinished = {});
  // Shows `opacity` at once and ends any fade without finishing it.
  void jumpTo(double opacity);
  // Ends any fade where it stands, without finishing it.
  void cancel();

  // The opacity shown now (the fade's value at the loop's current time).
  double opacity() const;
  double target() const { return to_; }
  bool running() const { return frames_.active(); }

 private:
  void frame();

  MainLoop& loop_;
  std::function<void(double)> apply_;
  double from_ = 1.0;
  double to_ = 1.0;
  TimePoint start_ = kDistantPast;
  Duration length_{0};
  TaskHandle frames_;
  std::function<void()> onFinished_;
};

// Brings the panels to full opacity at once where a fade left them anything
// else, and does nothing (no platform call) where they already are.
void showFully(PanelFade& fade);

}  // namespace nimbra
