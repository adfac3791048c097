/*
 * Keeps one process-wide save callback that an atexit handler runs. The handler then writes a
 * fixed line to standard error and ends with _exit(1). Destroying the guard clears the callback,
 * so a later exit passes through normally.
 */
#include "app/DisplayLossGuard.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace nimbra::app {

namespace {

constexpr int kExitLost = 1;

std::function<void()>* armed = nullptr;

void onExit() {
  if (!armed) return;
  // The pointer is cleared before the call, so an exit() made during the save finds nothing armed
  // and returns.
  auto save = std::exchange(armed, nullptr);
  (*save)();
  static constexpr char line[] = "brisval-nimbra: the X server went away; settings are saved.\n";
  (void)!write(STDERR_FILENO, line, std::strlen(line));
  _exit(kExitLost);
}

}  // namespace

DisplayLossGuard::DisplayLossGuard(std::function<void()> save) {
  // The static initialiser registers the handler once per process, however many guards are made.
  static const bool registered = std::atexit(onExit) == 0;
  (void)registered;
  armed = new std::function<void()>(std::move(save));
}

DisplayLossGuard::~DisplayLossGuard() { delete std::exchange(armed, nullptr); }

}  // namespace nimbra::app
