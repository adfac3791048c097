/*
 * Derives running applications from a compositor snapshot plus the process tree at procRoot.
 * applicationOf() requires procRoot/PID to exist, takes the identifier from the pid's first window
 * (app_id, else X11 class) and the name from the process's comm file, falling back to the
 * identifier. applicationsOf() walks the windows in order and builds one record per distinct pid.
 */
#include "backends/wayland/CompositorApplications.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace nimbra::wayland {
namespace {

std::optional<std::string> processName(ProcessID pid, const std::string& procRoot) {
  std::ifstream in(procRoot + "/" + std::to_string(pid) + "/comm");
  std::string name;
  // Only the first line counts; an unreadable file or empty name gives none.
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

}  // namespace

std::optional<RunningApp> applicationOf(ProcessID pid, const CompositorSnapshot& tree,
                                        const std::string& procRoot) {
  if (pid <= 0) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::exists(procRoot + "/" + std::to_string(pid), error)) return std::nullopt;
  RunningApp app;
  app.pid = pid;
  // Accessory unless a window of this pid is found below.
  app.policy = ActivationPolicy::accessory;
  for (const auto& w : tree.windows) {
    if (w.pid != pid) continue;
    app.policy = ActivationPolicy::regular;
    // With neither app_id nor class, bundleID stays empty.
    app.bundleID = w.appId ? w.appId : w.x11Class;
    break;
  }
  app.localizedName = processName(pid, procRoot);
  // A process with no readable name and no window ends up with no name at all.
  if (!app.localizedName) app.localizedName = app.bundleID;
  return app;
}

std::vector<RunningApp> applicationsOf(const CompositorSnapshot& tree, const std::string& procRoot) {
  std::vector<RunningApp> apps;
  std::set<ProcessID> seen;
  for (const auto& w : tree.windows) {
    // insert's second is false for a pid already seen, so each process is built once, at its
    // frontmost window.
    if (!w.pid || !seen.insert(*w.pid).second) continue;
    // A pid whose process has gone is left out.
    if (auto app = applicationOf(*w.pid, tree, procRoot)) apps.push_back(std::move(*app));
  }
  return apps;
}

}  // namespace nimbra::wayland
