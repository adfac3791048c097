#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

namespace nimbra::app {

struct DriverOptions {
  // How long the scripted session lasts, in seconds of desktop time.
  double duration = 5.0;
  // Pace desktop time with the wall clock (false: run as fast as possible).
  bool realTime = true;
  std::optional<std::filesystem::path> executableDir;
};

// Runs the program on the simulated desktop: a few applications and windows,
// the controller started, the backdrop switched on, another application
// brought to the front, a preset, compatibility mode and the shortcut, and
// prints the status line at each change. Returns the exit code.
int runHeadlessDriver(const DriverOptions& options, std::ostream& out);

}  // namespace nimbra::app
