/*
 * Runs the module's C entry point: it turns the front's plain C request into the options of the
 * requested program and returns that program's exit code. The demonstration runs headless on
 * std::cout. A build without the desktop program prints a hint and returns 2 for any other
 * request.
 */
#include "app/DesktopModule.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/HeadlessDriver.h"
#ifdef NIMBRA_HAVE_DESKTOP_PROGRAM
#include "app/DesktopProgram.h"
#endif

extern "C" int nimbra_run_desktop(const NimbraModuleRequest* request) {
  const std::filesystem::path exe = request->executable;
  std::optional<std::filesystem::path> exeDir;
  // An empty executableDir means the front could not read its own path, so it becomes no folder
  // rather than an empty path.
  if (*request->executableDir != '\0') exeDir = request->executableDir;
  if (request->program == NIMBRA_DEMO_PROGRAM) {
    nimbra::app::DriverOptions demo;
    demo.duration = request->demoDuration;
    demo.realTime = request->demoRealTime != 0;
    demo.executableDir = exeDir;
    return nimbra::app::runHeadlessDriver(demo, std::cout);
  }
#ifdef NIMBRA_HAVE_DESKTOP_PROGRAM
  nimbra::app::DesktopProgramOptions options{
      static_cast<nimbra::app::DesktopKind>(request->desktop), exeDir, exe, {}};
  for (int i = 0; i < request->argumentCount; ++i)
    options.arguments.emplace_back(request->arguments[i]);
  return nimbra::app::runDesktopProgram(options, std::cout);
#else
  std::cerr << "brisval-nimbra: this build has no desktop program (it needs Qt and a desktop "
               "backend); try --backend sim\n";
  return 2;
#endif
}
