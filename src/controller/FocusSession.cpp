#include <cstdio>

#include "controller/NimbraController.h"

namespace nimbra {

namespace {
// The longest session whose deadline the clock can hold (a century);
// anything longer is refused like a duration below one minute.
constexpr std::int64_t kMaxSessionSeconds = std::int64_t{100} * 365 * 24 * 3600;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
}  // namespace

std::int64_t NimbraController::secondsUntilDeadline() const {
  if (!sessionDeadline_) return 0;
  const auto left = (*sessionDeadline_ - platform_.loop.now()).count();
  if (left <= 0) return 0;
  return left / kNanosPerSecond + (left % kNanosPerSecond != 0 ? 1 : 0);  // rounded up
}

void NimbraController::startSession(std::optional<std::int64_t> minutes) {
  const Batch batch(*this);
  if (minutes) {
    if (*minutes < 1 || *minutes > kMaxSessionSeconds / 60) return;
    publish(sessionDuration_, *minutes, ControllerProperty::sessionDuration);
    publish(sessionRemaining_, *minutes * 60, ControllerProperty::sessionRemaining);
  }
  if (sessionRemaining_ < 1) return;  // a finished session does not resume
  sessionTimer_.cancel();
  // The main loop's clock keeps counting while the machine sleeps and ignores
  // changes of the wall clock, so the deadline holds across both.
  sessionDeadline_ = platform_.loop.now() + std::chrono::seconds(sessionRemaining_);
  publish(sessionIsRunning_, true, ControllerProperty::sessionIsRunning);
  setIsEnabled(true);
  sessionTimer_ = platform_.loop.repeat(seconds(0.5), seconds(0.05), later(&NimbraController::sessionTick));
}

void NimbraController::sessionTick() {
  const Batch batch(*this);
  if (!sessionDeadline_ || !sessionIsRunning_) return;
  // Recomputed from the deadline each time, so late ticks cause no drift.
  publish(sessionRemaining_, secondsUntilDeadline(), ControllerProperty::sessionRemaining);
  if (sessionRemaining_ == 0) {
    pauseSession();
    platform_.workspace.beep();
  }
}

void NimbraController::pauseSession() {
  const Batch batch(*this);
  if (sessionIsRunning_) {
    publish(sessionRemaining_, secondsUntilDeadline(), ControllerProperty::sessionRemaining);
  }
  sessionTimer_.cancel();
  sessionDeadline_.reset();
  publish(sessionIsRunning_, false, ControllerProperty::sessionIsRunning);
}

void NimbraController::resetSession() {
  const Batch batch(*this);
  pauseSession();
  publish(sessionRemaining_, sessionDuration_ * 60, ControllerProperty::sessionRemaining);
}

std::string NimbraController::sessionTimeLabel() const {
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(sessionRemaining_ / 60),
                static_cast<long long>(sessionRemaining_ % 60));
  return text;
}

}  // namespace nimbra
