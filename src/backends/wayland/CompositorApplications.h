#pragma once

// The running applications of a compositor desktop, as its windows show them.
//
// Implements:
// - An application is a process: its id is the window's pid, its
//   identifier the app_id of its first window in the snapshot (the X11 class
//   for Xwayland windows), its name the process's own (/proc/PID/comm),
//   else the identifier. Every process with a window is a regular
//   application; a process without one is an accessory. A process that no
//   longer exists is no application.
// - The list: the processes of the snapshot's windows, in its order
//   (front to back), each once.
//
// Not implemented:
// - Names and icons from desktop entries.

#include <optional>
#include <string>
#include <vector>

#include "backends/wayland/CompositorWindows.h"
#include "platform/Workspace.h"

namespace nimbra::wayland {

// `procRoot` is /proc but for tests.
std::optional<RunningApp> applicationOf(ProcessID pid, const CompositorSnapshot& tree,
                                        const std::string& procRoot = "/proc");
std::vector<RunningApp> applicationsOf(const CompositorSnapshot& tree, const std::string& procRoot = "/proc");

}  // namespace nimbra::wayland
