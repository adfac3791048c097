/*
 * Moves one opacity from its current value to a target along an ease-out curve on the main loop's
 * clock. fadeTo stores from_, to_, start_ and length_ and starts a frame timer. opacity() derives
 * the value from those fields at any moment, and frame() pushes it to apply_ until length_ has
 * elapsed, then calls onFinished_.
 */
#include "overlay/PanelFade.h"

#include <algorithm>
#include <cmath>

namespace nimbra {

double easeOut(double progress) {
  if (!(progress > 0.0)) return 0.0;  // also NaN
  if (progress >= 1.0) return 1.0;
  const double rest = 1.0 - progress;
  // This is a cubic ease-out: progress 0.5 leaves rest 0.5, so it returns 1 - 0.125 = 0.875.
  return 1.0 - rest * rest * rest;
}

double PanelFade::opacity() const {
  // When idle or for a zero-length fade, the target is the value, which also avoids dividing by
  // zero.
  if (!running() || length_ <= Duration::zero()) return to_;
  const double progress = toSeconds(loop_.now() - start_) / toSeconds(length_);
  return from_ + (to_ - from_) * easeOut(progress);
}

void PanelFade::fadeTo(double target, std::function<void()> onFinished) {
  target = std::clamp(target, 0.0, 1.0);
  if (running() && target == to_) {
    onFinished_ = std::move(onFinished);
    return;
  }
  const double current = opacity();
  frames_.cancel();
  from_ = current;
  to_ = target;
  onFinished_ = std::move(onFinished);
  if (current == target) {
    // Nothing to show; finished on a later turn, as a fade would be.
    frames_ = loop_.schedule(Duration::zero(), [this] { frame(); });
    start_ = loop_.now();
    length_ = Duration::zero();
    return;
  }
  start_ = loop_.now();
  // The length scales with the distance covered: a fade from 0.25 to 1.0 takes 0.75 × 200 ms = 150
  // ms.
  length_ = std::chrono::duration_cast<Duration>(kFadeDuration * std::abs(target - current));
  frames_ = loop_.repeat(kFadeFrameInterval, Duration::zero(), [this] { frame(); });
}

void PanelFade::jumpTo(double opacity) {
  cancel();
  from_ = to_ = std::clamp(opacity, 0.0, 1.0);
  if (apply_) apply_(to_);
}

void PanelFade::cancel() {
  const double current = opacity();
  frames_.cancel();
  onFinished_ = nullptr;
  from_ = to_ = current;
}

void showFully(PanelFade& fade) {
  if (fade.running() || fade.opacity() != 1.0) fade.jumpTo(1.0);
}

void PanelFade::frame() {
  const bool done = loop_.now() - start_ >= length_;
  // The last frame shows to_ exactly, so no rounding left by from_ + (to_ - from_) reaches the
  // panels.
  const double value = done ? to_ : opacity();
  if (apply_) apply_(value);
  if (!done) return;
  frames_.cancel();
  from_ = to_;
  // Taken out first: finishing may start the next fade.
  if (auto finished = std::move(onFinished_)) {
    onFinished_ = nullptr;
    finished();
  }
}

}  // namespace nimbra
