#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/BackendChoice.h"

namespace nimbra::app {

struct DesktopProgramOptions {
  DesktopKind desktop = DesktopKind::x11;
  std::optional<std::filesystem::path> executableDir;
  std::filesystem::path executable;
  // The options it was started with, given again when it restarts itself.
  std::vector<std::string> arguments;
};

// Runs the program on the chosen desktop, in its tray, until SIGINT,
// SIGTERM, "Quit" or the end of the session (exit 0, settings flushed,
// panels closed) or until the desktop's connection goes away (exit 1, one
// line on standard error, settings flushed). Exit 2 when there is no such
// desktop to run on, or no backend for it in this build. Status changes, and
// the panel opening and closing, are printed on `out`.
int runDesktopProgram(const DesktopProgramOptions& options, std::ostream& out);

}  // namespace nimbra::app
