#pragma once

// The running applications of a GNOME session, as its windows show them.
//
// Implements:
// - An application is a process with windows: its id is the pid, its
//   identifier the desktop entry the shell matched to its window (without
//   ".desktop"), else the window's class; its name and icon those of the
//   desktop entry (the data folders' applications/), else the process's
//   own name (/proc/PID/comm), else the identifier. A process that no
//   longer exists is no application.
// - The list: the processes of the windows front to back, each once.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/gnome/GnomeWindowCache.h"
#include "platform/Workspace.h"

namespace nimbra::gnome {

struct ApplicationSources {
  std::string procRoot = "/proc";
  std::vector<std::filesystem::path> dataDirs;  // XDG data folders, the user's first
};

// The data folders of the environment ($XDG_DATA_HOME, $XDG_DATA_DIRS).
std::vector<std::filesystem::path> dataDirsFromEnvironment();

std::optional<RunningApp> applicationOf(ProcessID pid, const ShellSnapshot& snapshot,
                                        const ApplicationSources& sources);
std::vector<RunningApp> applicationsOf(const ShellSnapshot& snapshot, const ApplicationSources& sources);

}  // namespace nimbra::gnome
