#pragma once

// Between the program front (main.cpp, light enough that `--list-windows`
// and the control requests start fast) and the desktop module it loads only
// when a program runs: the demonstration or the desktop program, with Qt,
// ICU, cairo and the updater. One C entry point and plain C data, so that
// nothing of either side's libraries has to match across the boundary.

extern "C" {

enum NimbraModuleProgram {
  NIMBRA_DESKTOP_PROGRAM = 0,  // the tray program on the chosen desktop
  NIMBRA_DEMO_PROGRAM = 1,     // the demonstration on the simulated desktop
};

struct NimbraModuleRequest {
  int program;  // a NimbraModuleProgram
  int desktop;  // the desktop program's desktop: a nimbra::app::DesktopKind
  // The front's own path and folder ("" when unknown): the login item and a
  // restart start the front, and resources are found relative to it.
  const char* executable;
  const char* executableDir;
  // The demonstration's length in seconds of desktop time, and whether it
  // keeps pace with the wall clock.
  double demoDuration;
  int demoRealTime;
  // The options the program was started with (without the program's own
  // name), for a restart after an update.
  int argumentCount;
  const char* const* arguments;
};

// Runs the requested program; returns the process's exit code.
int nimbra_run_desktop(const NimbraModuleRequest* request);

using NimbraRunDesktop = int (*)(const NimbraModuleRequest*);

}  // extern "C"

namespace nimbra::app {
inline constexpr const char* kDesktopModuleEntry = "nimbra_run_desktop";
}  // namespace nimbra::app
