#include "app/DesktopModule.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/HeadlessDriver.h"
#ifdef NIMBRA_HAVE_DESKTOP_PROGRAM
#include "app/DesktopProgram.h"
#include "backends/linux/AutostartLoginItems.h"
#include "preferences/ResourceLocator.h"
#endif

namespace {

#ifdef NIMBRA_HAVE_DESKTOP_PROGRAM
// An installed program takes over the login item that an earlier installed
// copy or version left switched on, so that logging in starts this one; a
// copy run from a build tree leaves the user's login item alone.
void refreshLoginItem(const std::filesystem::path& exe) {
  std::error_code ec;
  if (exe.empty() ||
      !std::filesystem::is_directory(nimbra::installedResourcesDirectory(exe.parent_path()), ec)) {
    return;
  }
  auto refreshed =
      nimbra::linux_backend::AutostartLoginItems::forCurrentUser(exe)->refreshOutdatedEntry();
  if (!refreshed) {
    std::cerr << "brisval-nimbra: the login item could not be updated: " << refreshed.error()
              << "\n";
  }
}
#endif

}  // namespace

extern "C" int nimbra_run_desktop(const NimbraModuleRequest* request) {
  const std::filesystem::path exe = request->executable;
  std::optional<std::filesystem::path> exeDir;
  if (*request->executableDir != '\0') exeDir = request->executableDir;
  if (request->program == NIMBRA_DEMO_PROGRAM) {
    nimbra::app::DriverOptions demo;
    demo.duration = request->demoDuration;
    demo.realTime = request->demoRealTime != 0;
    demo.executableDir = exeDir;
    return nimbra::app::runHeadlessDriver(demo, std::cout);
  }
#ifdef NIMBRA_HAVE_DESKTOP_PROGRAM
  refreshLoginItem(exe);
  return nimbra::app::runDesktopProgram(
      {static_cast<nimbra::app::DesktopKind>(request->desktop), exeDir, exe}, std::cout);
#else
  std::cerr << "brisval-nimbra: this build has no desktop program (it needs Qt and a desktop backend); try "
               "--backend sim\n";
  return 2;
#endif
}
