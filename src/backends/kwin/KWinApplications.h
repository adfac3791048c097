#pragma once

// The running applications of a KWin desktop, as its windows show them,
// named through their desktop entries.
//
// Implements:
// - An application is a process with an ordinary window: its identifier is
//   the window's desktop file name (KWin's), else its resource class; its
//   name and icon come from that desktop entry ("Name", "Icon" of
//   <identifier>.desktop in the data folders' applications/), else the
//   process's own name (/proc/PID/comm), else the identifier. A process
//   without a window is an accessory; one that no longer exists is none.
// - The list: the processes of the windows, front to back, each once.
//
// Not implemented:
// - Localised names ("Name[de]") and entries in subfolders.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/kwin/KWinWindowServer.h"
#include "platform/Workspace.h"

namespace nimbra::kwin {

struct ApplicationFolders {
  std::vector<std::filesystem::path> applications;  // where desktop entries are looked for
  std::string procRoot = "/proc";
  // $XDG_DATA_HOME (or ~/.local/share) and $XDG_DATA_DIRS, each with applications/.
  static ApplicationFolders fromEnvironment();
};

std::optional<RunningApp> applicationOf(ProcessID pid, const KWinView& view, const ApplicationFolders& folders);
std::vector<RunningApp> applicationsOf(const KWinView& view, const ApplicationFolders& folders);

}  // namespace nimbra::kwin
