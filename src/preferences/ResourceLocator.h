#pragma once

#include <filesystem>
#include <optional>

#include "preferences/Environment.h"

namespace nimbra {

// Names the environment variable that points the program at another resources
// folder (the tests point it at the source tree).
inline constexpr const char* kResourcesEnvironmentVariable = "NIMBRA_RESOURCES";

// The resources folder of the source tree this library was built from; none
// in builds that do not record it.
std::optional<std::filesystem::path> sourceTreeResourcesDirectory();

// The resources folder of a program installed as <prefix>/bin/<program>:
// <executableDir>/../share/brisval-nimbra/resources.
std::filesystem::path installedResourcesDirectory(const std::filesystem::path& executableDir);

// The folder holding "<code>.lproj/Localizable.strings", first that exists of:
// 1. $NIMBRA_RESOURCES, when set and not empty;
// 2. <executableDir>/../share/brisval-nimbra/resources (an installed program);
// 3. <executableDir>/resources (a program unpacked in one folder);
// 4. `sourceTreeDir`, for a program run from its build tree.
// `executableDir` is the folder of the running program, as the app learns it.
// None when no candidate is a folder: every text then shows its English key.
std::optional<std::filesystem::path> findResourcesDirectory(
    const EnvironmentReader& environment, const std::optional<std::filesystem::path>& executableDir,
    const std::optional<std::filesystem::path>& sourceTreeDir = sourceTreeResourcesDirectory());

}  // namespace nimbra
