#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace nimbra::app {

struct X11ProgramOptions {
  std::optional<std::filesystem::path> executableDir;
  std::filesystem::path executable;
};

// Runs the program on the X11 display in DISPLAY, in the desktop's tray,
// until SIGINT, SIGTERM, "Quit" or the end of the session (exit 0, settings
// flushed, panels closed) or until the X server goes away (exit 1, one line
// on standard error, settings flushed). Exit 2 when there is no X11 session
// to run on. Status changes, and the panel opening and closing, are printed
// on `out`.
int runX11Program(const X11ProgramOptions& options, std::ostream& out);

}  // namespace nimbra::app
