#include "app/DesktopModuleLoader.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

namespace nimbra::app {

namespace {

constexpr int kExitNoModule = 2;

// dlerror() names the file itself before saying what is wrong with it; the
// message names it once.
std::string loadError(const std::filesystem::path& file) {
  const char* raw = dlerror();
  std::string text = raw != nullptr ? raw : "unknown error";
  const std::string prefix = file.string() + ": ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

std::filesystem::path chooseModule(const std::filesystem::path& executableDir) {
  const auto candidates = desktopModuleCandidates(executableDir);
  std::error_code ec;
  for (const auto& candidate : candidates) {
    if (std::filesystem::exists(candidate, ec)) return candidate;
  }
  // Where the package puts it is the place worth naming when it is nowhere.
  return candidates.back();
}

}  // namespace

std::vector<std::filesystem::path> desktopModuleCandidates(
    const std::filesystem::path& executableDir) {
  const std::filesystem::path file = NIMBRA_DESKTOP_MODULE_FILE;
  return {executableDir / file,
          (executableDir / NIMBRA_DESKTOP_MODULE_INSTALLED_DIR / file).lexically_normal()};
}

int runDesktopModule(const NimbraModuleRequest& request, std::ostream& err) {
  // Without its own path the front would leave the choice of a module to
  // the library search path.
  if (*request.executableDir == '\0') {
    err << "brisval-nimbra: cannot find the desktop module " << NIMBRA_DESKTOP_MODULE_FILE
        << ": the program's own path cannot be read" << std::endl;
    return kExitNoModule;
  }
  const auto file = chooseModule(request.executableDir);
  // Never closed: the program's objects live until the process ends.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    err << "brisval-nimbra: cannot load the desktop module " << file.string() << ": "
        << loadError(file) << std::endl;
    return kExitNoModule;
  }
  void* entry = dlsym(module, kDesktopModuleEntry);
  if (entry == nullptr) {
    err << "brisval-nimbra: the desktop module " << file.string() << " has no entry point "
        << kDesktopModuleEntry << std::endl;
    return kExitNoModule;
  }
  return reinterpret_cast<NimbraRunDesktop>(entry)(&request);
}

}  // namespace nimbra::app
