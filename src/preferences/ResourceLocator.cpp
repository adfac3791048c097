/*
 * Locates the resources folder by testing candidate paths in a fixed order. The source-tree path
 * is fixed at build time by a macro.
 */
#include "preferences/ResourceLocator.h"

#include <system_error>
#include <vector>

namespace nimbra {

std::optional<std::filesystem::path> sourceTreeResourcesDirectory() {
#ifdef NIMBRA_SOURCE_RESOURCES_DIR
  return std::filesystem::path(NIMBRA_SOURCE_RESOURCES_DIR);
#else
  return std::nullopt;
#endif
}

std::filesystem::path installedResourcesDirectory(const std::filesystem::path& executableDir) {
  return executableDir / ".." / "share" / "brisval-nimbra" / "resources";
}

std::optional<std::filesystem::path> findResourcesDirectory(
    const EnvironmentReader& environment, const std::optional<std::filesystem::path>& executableDir,
    const std::optional<std::filesystem::path>& sourceTreeDir) {
  std::vector<std::filesystem::path> candidates;
  // An empty reader is skipped, so callers may pass none.
  if (environment) {
    if (auto fromEnvironment = environment(kResourcesEnvironmentVariable);
        fromEnvironment && !fromEnvironment->empty()) {
      candidates.emplace_back(*fromEnvironment);
    }
  }
  if (executableDir && !executableDir->empty()) {
    candidates.push_back(installedResourcesDirectory(*executableDir));
    candidates.push_back(*executableDir / "resources");
  }
  if (sourceTreeDir && !sourceTreeDir->empty()) candidates.push_back(*sourceTreeDir);

  for (const auto& candidate : candidates) {
    std::error_code ec;
    // A path that cannot be examined counts as absent. The result is normalised lexically:
    // "/opt/x/bin/../share/brisval-nimbra/resources" becomes
    // "/opt/x/share/brisval-nimbra/resources".
    if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal();
  }
  return std::nullopt;
}

}  // namespace nimbra
