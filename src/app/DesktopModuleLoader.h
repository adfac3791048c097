#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "app/DesktopModule.h"

namespace nimbra::app {

// Where the front looks for the desktop module, the first one there wins:
// next to the executable (the build tree), then where the package installs
// it relative to the executable.
std::vector<std::filesystem::path> desktopModuleCandidates(
    const std::filesystem::path& executableDir);

// Loads the desktop module into this process (same pid, same signals) and
// runs the requested program in it; returns its exit code, or says on `err`
// which file could not be loaded and why and returns 2.
int runDesktopModule(const NimbraModuleRequest& request, std::ostream& err);

}  // namespace nimbra::app
