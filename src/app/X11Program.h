#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace nimbra::app {

struct X11ProgramOptions {
  std::optional<std::filesystem::path> executableDir;
  std::filesystem::path executable;
};

// Runs the program on the X11 display in DISPLAY until SIGINT or SIGTERM
// (exit 0, settings flushed) or until the X server goes away (exit 1, one
// line on standard error, settings flushed). Exit 2 when there is no X11
// session to run on. Status changes are printed on `out`.
int runX11Program(const X11ProgramOptions& options, std::ostream& out);

// Prints the window list as the program sees it; exit 0, or 2 without a
// display.
int listWindows(const X11ProgramOptions& options, std::ostream& out);

}  // namespace nimbra::app
